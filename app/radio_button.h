#pragma once

#include <QRadioButton>

namespace guias {

// A radio button of the window's one group: only the checked button of the
// group is a tab stop, and the stop moves with the check. Clicking still focuses.
class RadioButton : public QRadioButton {
  Q_OBJECT
 public:
  RadioButton(const QString& text, QWidget* parent);
};

}  // namespace guias

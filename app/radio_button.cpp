/*
 * A button takes tab focus only while checked; unchecked, only a click focuses it.
 */
#include "app/radio_button.h"

namespace guias {

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  setFocusPolicy(Qt::ClickFocus);
  connect(this, &QAbstractButton::toggled, this,
          [this](bool checked) { setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
}

}  // namespace guias

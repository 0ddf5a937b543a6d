#pragma once

#include <QObject>

class QWidget;

namespace guias {

// While it exists, the user's input to Window (keys, mouse, wheel, closing) is
// dropped; other windows, such as the printing progress window with its
// Cancel button, work as usual. The print command holds one from the moment it
// restricts the item list until it has cleared it again, so nothing typed or
// clicked meanwhile can start a second print or move the current row under
// the fill. Input still waiting when it ends is dropped too.
class InputBlocker final : public QObject {
 public:
  explicit InputBlocker(QWidget& window);
  ~InputBlocker() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& m_window;
};

}  // namespace guias

#pragma once

#include "platform/progress_window.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace guias {

// The printing progress window: 271 × 101 pixels without a border, centred on
// the screen of the window it disables, a raised panel, the message LMessage,
// the bar Bar and the button cancelB ("Cancel", also Esc). Sizes are pixels,
// not scaled with the screen's resolution.
class QtProgressWindow final : public QWidget, public ProgressWindow {
  Q_OBJECT
 public:
  QtProgressWindow();
  ~QtProgressWindow() override;

  void start(const QString& message) override;
  void setMessage(const QString& message) override;
  bool terminated() const override { return m_terminated; }
  void finish() override;

  // Shows or hides the bar; the message moves up above it while it shows.
  void setShowBar(bool show);

  QFrame* panel;
  QLabel* messageLabel;
  QProgressBar* bar;
  QPushButton* cancelB;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void cancelBClick();
  void enableDisabledWindow();
  void placeOnScreen();

  bool m_terminated = false;
  QPointer<QWidget> m_disabledWindow;
};

class QtProgressWindows final : public ProgressWindows {
 public:
  std::unique_ptr<ProgressWindow> create() override;
};

}  // namespace guias

#pragma once

#include "platform/progress_window.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The printing progress window: 271 × 101 pixels without a border, centred on
// the screen of the window it disables, a raised panel, the message LMessage,
// the bar Bar and the button CancelB ("Cancel", also Esc). Sizes are pixels,
// not scaled with the screen's resolution.
class TfrxProgress final : public QWidget, public TProgressWindow {
  Q_OBJECT
public:
  TfrxProgress();
  ~TfrxProgress() override;

  void Start(const QString& Message) override;
  void SetMessage(const QString& Message) override;
  bool Terminated() const override { return FTerminated; }
  void Hide() override;

  // Shows or hides the bar; the message moves up above it while it shows.
  void SetShowBar(bool Show);

  QFrame* Panel;
  QLabel* LMessage;
  QProgressBar* Bar;
  QPushButton* CancelB;

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void CancelBClick();
  void EnableDisabledWindow();
  void PlaceOnScreen();

  bool FTerminated = false;
  QPointer<QWidget> FDisabledWindow;
};

class TQtProgressWindows final : public TProgressWindows {
public:
  std::unique_ptr<TProgressWindow> Create() override;
};

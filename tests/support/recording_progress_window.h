#pragma once

#include "platform/progress_window.h"

#include <QStringList>
#include <memory>

// Progress windows that show nothing and remember every call of every window
// made, in order: "create", "start <message>", "message <message>", "hide",
// "destroy". The test plays the user: PressCancel on the window that is up.
class TRecordingProgressWindows final : public TProgressWindows {
public:
  std::unique_ptr<TProgressWindow> Create() override;

  const QStringList& Calls() const { return FCalls; }
  // The messages shown, in order, over all windows.
  QStringList Messages() const;
  int Created() const { return FCreated; }
  // Windows made and not yet destroyed.
  int Alive() const { return FAlive; }
  // Presses Cancel on the newest window still alive; false when there is none.
  bool PressCancel();

private:
  class TWindow;
  friend class TWindow;

  QStringList FCalls;
  int FCreated = 0;
  int FAlive = 0;
  TWindow* FNewest = nullptr;
};

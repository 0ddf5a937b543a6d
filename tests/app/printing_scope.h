#pragma once

#include "labels/print/printers.h"
#include "platform/event_pump.h"
#include "platform/print_service.h"
#include "tests/support/recording_progress_window.h"

#include <QCoreApplication>
#include <functional>
#include <utility>

// The window's event pump as the application installs it, counting the pauses
// of the fill and the print loop, with a hook for the test to act at one of them.
class TCountingPump final : public TEventPump {
public:
  void ProcessMessages() override {
    ++Calls;
    QCoreApplication::processEvents();
    if (OnCall) OnCall(Calls);
  }
  int Calls = 0;
  std::function<void(int Call)> OnCall;
};

// A print service, recording progress windows and the counting pump, for one test.
template <typename TService>
class TPrintingScope {
public:
  template <typename... TArgs>
  explicit TPrintingScope(TArgs&&... Args) : Service(std::forward<TArgs>(Args)...) {
    FPreviousService = SetPrintService(&Service);
    FPreviousWindows = SetProgressWindows(&Progress);
    FPreviousPump = SetEventPump(&Pump);
    frxResetPrinters();
  }
  ~TPrintingScope() {
    frxResetPrinters();
    SetEventPump(FPreviousPump);
    SetProgressWindows(FPreviousWindows);
    SetPrintService(FPreviousService);
  }
  TService Service;
  TRecordingProgressWindows Progress;
  TCountingPump Pump;

private:
  TPrintService* FPreviousService;
  TProgressWindows* FPreviousWindows;
  TEventPump* FPreviousPump;
};

#pragma once

#include "labels/print/printers.h"
#include "platform/event_pump.h"
#include "platform/print_service.h"
#include "tests/support/recording_progress_window.h"

#include <QCoreApplication>
#include <functional>
#include <utility>

namespace guias {

// The window's event pump as the application installs it, counting the pauses
// of the fill and the print loop, with a hook for the test to act at one of them.
class CountingPump final : public EventPump {
 public:
  void processMessages() override {
    ++calls;
    QCoreApplication::processEvents();
    if (onCall) onCall(calls);
  }
  int calls = 0;
  std::function<void(int call)> onCall;
};

// A print service, recording progress windows and the counting pump, for one test.
template <typename Service>
class PrintingScope {
 public:
  template <typename... Args>
  explicit PrintingScope(Args&&... args) : service(std::forward<Args>(args)...) {
    m_previousService = setPrintService(&service);
    m_previousWindows = setProgressWindows(&progress);
    m_previousPump = setEventPump(&pump);
    frxResetPrinters();
  }
  ~PrintingScope() {
    frxResetPrinters();
    setEventPump(m_previousPump);
    setProgressWindows(m_previousWindows);
    setPrintService(m_previousService);
  }
  Service service;
  RecordingProgressWindows progress;
  CountingPump pump;

 private:
  PrintService* m_previousService;
  ProgressWindows* m_previousWindows;
  EventPump* m_previousPump;
};

}  // namespace guias

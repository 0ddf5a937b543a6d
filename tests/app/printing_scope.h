#pragma once

#include "tests/support/counting_pump.h"
#include "tests/support/recording_progress_window.h"
#include "tests/support/scoped_install.h"

#include <utility>

namespace guias {

// A print service, recording progress windows and a counting pump that
// delivers Qt's events as the window's own pump does, installed for one test.
template <typename Service>
class PrintingScope {
 public:
  template <typename... Args>
  explicit PrintingScope(Args&&... args) : service(std::forward<Args>(args)...) {}

  Service service;
  RecordingProgressWindows progress;
  CountingPump pump{CountingPump::QtEvents::Processed};

 private:
  ScopedInstall m_serviceInstalled{service};
  ScopedInstall m_progressInstalled{progress};
  ScopedInstall m_pumpInstalled{pump};
};

}  // namespace guias

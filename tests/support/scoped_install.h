#pragma once

#include <functional>

namespace guias {

class EventPump;
class MessageBoxService;
class PrintService;
class ProgressWindows;

// Installs one of the process-wide services for the lifetime of the object and
// puts the previous one back on destruction. A print service also rebuilds the
// process's printer list over it, on install and again on restore, so no list
// outlives the service it was built from.
class ScopedInstall {
 public:
  explicit ScopedInstall(MessageBoxService& box);
  explicit ScopedInstall(PrintService& service);
  explicit ScopedInstall(EventPump& pump);
  explicit ScopedInstall(ProgressWindows& windows);
  ~ScopedInstall();

  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;

 private:
  std::function<void()> m_restore;
};

}  // namespace guias

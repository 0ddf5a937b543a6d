#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace guias {

// Ends the test program (exit code 3, naming the running test) when it lives
// longer than Limit, so a hang fails fast instead of holding the whole suite
// until ctest gives up.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_done = false;
  std::thread m_thread;
};

}  // namespace guias

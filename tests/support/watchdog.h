#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test program (exit code 3, naming the running test) when it lives
// longer than Limit, so a hang fails fast instead of holding the whole suite
// until ctest gives up.
class TWatchdog {
public:
  explicit TWatchdog(std::chrono::seconds Limit);
  ~TWatchdog();
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;

private:
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FDone = false;
  std::thread FThread;
};

#include "tests/support/watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

TWatchdog::TWatchdog(std::chrono::seconds Limit)
    : FThread([this, Limit] {
        std::unique_lock Lock(FMutex);
        if (FWake.wait_for(Lock, Limit, [this] { return FDone; })) return;
        const testing::TestInfo* Test = testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "%s hung for %llds\n", Test ? Test->name() : "a test",
                     static_cast<long long>(Limit.count()));
        std::_Exit(3);
      }) {}

TWatchdog::~TWatchdog() {
  {
    std::lock_guard Lock(FMutex);
    FDone = true;
  }
  FWake.notify_all();
  FThread.join();
}

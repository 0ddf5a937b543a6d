/*
 * A helper thread waits up to Limit for the destructor's signal; when time runs out first, it
 * names the running gtest test and ends the process with code 3.
 */
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

namespace guias {

Watchdog::Watchdog(std::chrono::seconds limit)
    : m_thread([this, limit] {
        std::unique_lock lock(m_mutex);
        // The predicate also returns at once if the destructor set m_done before the wait began,
        // and it ignores spurious wakeups.
        if (m_wake.wait_for(lock, limit, [this] { return m_done; })) return;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::fprintf(stderr, "%s hung for %llds\n", test ? test->name() : "a test",
                     static_cast<long long>(limit.count()));
        std::_Exit(3);
      }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(m_mutex);
    m_done = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

}  // namespace guias

#pragma once

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QSqlQuery;

namespace guias {

// Bounds the item query's load, first row to last, for the life of the
// object. With Qt's SQLite driver a progress handler stops the statement
// inside SQLite at the limit (an endless recursive query included). With an
// ODBC driver a watchdog thread cancels the statement at the limit (SQLCancel),
// which also ends a fetch waiting for a server that sends rows slowly; until
// the statement's first reply the driver's own time limit applies, as no
// statement handle exists before. Between rows, the reader asks expired().
// Destroy it before the query it watches.
class LoadTimeLimit {
 public:
  LoadTimeLimit(const QSqlDatabase& database, std::chrono::milliseconds limit);
  ~LoadTimeLimit();
  LoadTimeLimit(const LoadTimeLimit&) = delete;
  LoadTimeLimit& operator=(const LoadTimeLimit&) = delete;

  // Hands over the statement to cancel, once it has run (ODBC only).
  void watch(const QSqlQuery& query);
  // Whether the limit has passed; once true, the load stops. Reads the clock
  // on the first call and every sixteenth after it: it is asked after every
  // row, more often than a limit in seconds needs. (SQLite's progress
  // handler, every hundred steps of its machine, reads it every time.)
  bool expired();

 private:
  static int progress(void* self);
  void watchdog();

  QDeadlineTimer m_deadline;
  std::atomic<bool> m_expired{false};
  unsigned m_calls = 0;  // the loading thread's
  void* m_sqlite = nullptr;  // the SQLite connection whose progress handler is ours
  bool m_odbc = false;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  void* m_statement = nullptr;  // guarded by m_mutex
  bool m_stopping = false;      // guarded by m_mutex
  std::thread m_watchdog;
};

}  // namespace guias

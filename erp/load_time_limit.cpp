#include "erp/load_time_limit.h"

#include "erp/sqlite_guard.h"

#include <sql.h>
#include <sqlite3.h>
#include <QSqlQuery>
#include <QSqlResult>

namespace guias {

namespace {

// SQLite calls the progress handler every this many steps of its machine:
// about ten microseconds, or, where each step copies a text as long as SQLite
// takes, a few hundred milliseconds.
constexpr int progressSteps = 100;

}  // namespace

LoadTimeLimit::LoadTimeLimit(const QSqlDatabase& database, std::chrono::milliseconds limit) : m_deadline(limit) {
  if (sqlite3* handle = sqliteHandle(database)) {
    m_sqlite = handle;
    sqlite3_progress_handler(handle, progressSteps, &LoadTimeLimit::progress, this);
  } else if (database.driverName() == QLatin1String("QODBC")) {
    m_odbc = true;
    m_watchdog = std::thread(&LoadTimeLimit::watchdog, this);
  }
}

LoadTimeLimit::~LoadTimeLimit() {
  if (m_sqlite) sqlite3_progress_handler(static_cast<sqlite3*>(m_sqlite), 0, nullptr, nullptr);
  if (m_watchdog.joinable()) {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
  }
}

void LoadTimeLimit::watch(const QSqlQuery& query) {
  if (!m_odbc || !query.result()) return;
  const QVariant handle = query.result()->handle();
  if (handle.metaType() != QMetaType::fromType<SQLHANDLE>()) return;  // Qt's ODBC driver hands out its SQLHSTMT
  {
    std::lock_guard lock(m_mutex);
    m_statement = *static_cast<const SQLHANDLE*>(handle.constData());
  }
  m_wake.notify_all();
}

bool LoadTimeLimit::expired() {
  if (!m_expired.load(std::memory_order_relaxed) && m_calls++ % 16 == 0 && m_deadline.hasExpired()) m_expired = true;
  return m_expired;
}

// Reads the clock on every call: a step of SQLite's machine may take long.
int LoadTimeLimit::progress(void* self) {
  auto* limit = static_cast<LoadTimeLimit*>(self);
  if (!limit->m_expired.load(std::memory_order_relaxed) && limit->m_deadline.hasExpired()) limit->m_expired = true;
  return limit->m_expired ? 1 : 0;
}

// Waits for the limit, then for a statement to cancel; the reader stopping ends both waits.
void LoadTimeLimit::watchdog() {
  std::unique_lock lock(m_mutex);
  if (m_wake.wait_until(lock, m_deadline.deadline<std::chrono::steady_clock>(), [this] { return m_stopping; })) return;
  m_expired = true;
  m_wake.wait(lock, [this] { return m_stopping || m_statement; });
  if (!m_stopping) SQLCancel(m_statement);
}

}  // namespace guias

#include "erp/sqlite_guard.h"

#include "erp/sqlite_call_bounds.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <utility>

namespace guias {

sqlite3* sqliteHandle(const QSqlDatabase& database) {
  if (!database.isOpen() || !database.driver()) return nullptr;
  const QVariant handle = database.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

namespace {

// What no label query comes near, set on the connection before the
// statement is compiled: a text or blob, the statement, the columns of a
// table or a result, expressions nested, SELECTs joined by UNION, the
// compiled program, a function's arguments, a LIKE pattern, attached files.
void limitSqlite(sqlite3* handle) {
  const std::pair<int, int> limits[] = {
      {SQLITE_LIMIT_LENGTH, maxSqliteValueBytes},
      // Compiling is not bounded by the load's time: a statement of thousands
      // of common table expressions takes SQLite seconds to compile at 1 MiB.
      {SQLITE_LIMIT_SQL_LENGTH, 64 * 1024},
      {SQLITE_LIMIT_COLUMN, 1000},
      {SQLITE_LIMIT_EXPR_DEPTH, 200},
      {SQLITE_LIMIT_COMPOUND_SELECT, 50},
      {SQLITE_LIMIT_VDBE_OP, 250000},
      {SQLITE_LIMIT_FUNCTION_ARG, 32},
      {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000},
      {SQLITE_LIMIT_ATTACHED, 0},
      {SQLITE_LIMIT_TRIGGER_DEPTH, 1},
      {SQLITE_LIMIT_WORKER_THREADS, 0},
  };
  for (const auto& [limit, value] : limits) sqlite3_limit(handle, limit, value);
  // For the whole process, which holds no other SQLite connection: SQLite
  // frees its cache past the soft limit and fails an allocation past the hard.
  sqlite3_soft_heap_limit64(maxSqliteHeapBytes / 4 * 3);
  sqlite3_hard_heap_limit64(maxSqliteHeapBytes);
}

}  // namespace

QString guardSqlite(const QSqlDatabase& database) {
  sqlite3* handle = sqliteHandle(database);
  if (!handle) return {};
  const struct {
    int option;
    int value;
    const char* name;
  } settings[] = {{SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, "extension loading off"},
                  {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, "trusted_schema off"},
                  {SQLITE_DBCONFIG_DEFENSIVE, 1, "defensive mode on"}};
  for (const auto& setting : settings) {
    int now = -1;
    if (sqlite3_db_config(handle, setting.option, setting.value, &now) != SQLITE_OK || now != setting.value)
      return QStringLiteral("SQLite cannot set %1").arg(QLatin1String(setting.name));
  }
  limitSqlite(handle);
  if (!boundSqliteCalls(handle)) return QStringLiteral("SQLite cannot bound its functions' work");
  QSqlQuery pragma(database);
  // Sorts and temporary tables in memory, within the heap limit, never in files.
  if (!pragma.exec(QStringLiteral("PRAGMA temp_store = MEMORY")))
    return QStringLiteral("SQLite cannot keep its temporary storage in memory (PRAGMA temp_store): ") +
           pragma.lastError().text();
  if (!pragma.exec(QStringLiteral("PRAGMA query_only = 1")))
    return QStringLiteral("SQLite cannot make the connection read-only (PRAGMA query_only): ") +
           pragma.lastError().text();
  return {};
}

}  // namespace guias

#include "erp/sqlite_guard.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace guias {

sqlite3* sqliteHandle(const QSqlDatabase& database) {
  if (!database.isOpen() || !database.driver()) return nullptr;
  const QVariant handle = database.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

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
  sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, maxSqliteValueBytes);
  QSqlQuery pragma(database);
  if (!pragma.exec(QStringLiteral("PRAGMA query_only = 1")))
    return QStringLiteral("SQLite cannot make the connection read-only (PRAGMA query_only): ") +
           pragma.lastError().text();
  return {};
}

}  // namespace guias

// Whatever the statement, the check ends, and what it lets through is, as
// SQLite reads it, one statement that only reads: nothing after it, and no
// write. (SQL Server cannot run here; the grammar's tests cover its reading.)
#include "erp/read_only_statement.h"

#include <sqlite3.h>
#include <cstdint>
#include <cstdlib>

using namespace guias;

namespace {

sqlite3* companyDatabase() {
  static sqlite3* db = [] {
    sqlite3* handle = nullptr;
    if (sqlite3_open(":memory:", &handle) != SQLITE_OK ||
        sqlite3_exec(handle, "CREATE TABLE OITM (ItemCode TEXT, ItemName TEXT, CodeBars TEXT)", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
      std::abort();
    return handle;
  }();
  return db;
}

// SQLite compiles Sql (never runs it): a statement that writes, or a second
// statement after the first, is a hole in the check.
void expectOneReadingStatement(const QByteArray& sql) {
  sqlite3* db = companyDatabase();
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK) return;
  if (statement && !sqlite3_stmt_readonly(statement)) std::abort();
  sqlite3_finalize(statement);
  const int rest = static_cast<int>(sql.constData() + sql.size() - tail);
  sqlite3_stmt* second = nullptr;
  if (sqlite3_prepare_v2(db, tail, rest, &second, nullptr) == SQLITE_OK && second) std::abort();
  sqlite3_finalize(second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString statement = QString::fromUtf8(bytes);
  if (!readOnlyStatementProblem(statement).isEmpty()) return 0;
  expectOneReadingStatement(statement.toUtf8());
  return 0;
}

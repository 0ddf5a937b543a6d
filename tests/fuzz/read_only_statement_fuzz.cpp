// Whatever the statement, the check ends, and what it lets through is, as
// SQLite reads it, one statement that only reads: nothing after it, no write,
// and no call of a function outside the item query's list, however its name
// is written (SQLite's own account of the functions a statement uses decides;
// the file functions of other drivers are registered here so that a
// statement calling them compiles). (SQL Server cannot run here; the
// grammar's tests cover its reading.)
#include "erp/read_only_statement.h"

#include <sqlite3.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace guias;

namespace {

void nothing(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_null(context); }

// Aborts when a statement that passed the check uses a function outside the list.
int onlyAllowedFunctions(void*, int action, const char*, const char* function, const char*, const char*) {
  // "->" and "->>" are operators (a JSON value's part), not calls the statement writes.
  if (action != SQLITE_FUNCTION || !std::strcmp(function, "->") || !std::strcmp(function, "->>")) return SQLITE_OK;
  if (!isAllowedFunction(QString::fromUtf8(function), SqlDialect::SQLite)) std::abort();
  return SQLITE_OK;
}

sqlite3* companyDatabase() {
  static sqlite3* db = [] {
    sqlite3* handle = nullptr;
    if (sqlite3_open(":memory:", &handle) != SQLITE_OK ||
        sqlite3_exec(handle, "CREATE TABLE OITM (ItemCode TEXT, ItemName TEXT, CodeBars TEXT)", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
      std::abort();
    for (const char* name : {"blob_export", "blob_import", "readfile", "writefile", "edit", "fsdir"})
      sqlite3_create_function(handle, name, -1, SQLITE_UTF8, nullptr, nothing, nullptr, nullptr);
    sqlite3_set_authorizer(handle, onlyAllowedFunctions, nullptr);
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
  if (!readOnlyStatementProblem(statement, SqlDialect::SQLite).isEmpty()) return 0;
  expectOneReadingStatement(statement.toUtf8());
  return 0;
}

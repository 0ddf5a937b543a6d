#include "erp/sqlite_rows.h"

#include "erp/row_store.h"

#include <sqlite3.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

namespace guias {

SqliteRows::SqliteRows(const QSqlQuery& query) {
  if (!query.result()) return;
  const QVariant handle = query.result()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return;
  m_statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
}

bool SqliteRows::appendNext(RowStore& store) {
  const int result = sqlite3_step(m_statement);
  if (result == SQLITE_ROW) {
    for (int column = 0; column < store.fieldCount(); ++column) appendCell(store, column);
    store.endRow();
    return true;
  }
  if (result == SQLITE_DONE)
    sqlite3_reset(m_statement);
  else
    fail(result);
  return false;
}

// As the driver's values become text: floating point and blobs through the
// QVariant the driver makes of them; null as null; the rest as SQLite's text
// (an integer's is its decimal digits, as the driver's qint64 becomes).
void SqliteRows::appendCell(RowStore& store, int column) {
  switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
      return store.appendNull(column);
    case SQLITE_FLOAT:
      return store.appendCell(column, QVariant(sqlite3_column_double(m_statement, column)));
    case SQLITE_BLOB:
      return store.appendCell(column, QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                                                          sqlite3_column_bytes(m_statement, column))));
    default:
      break;
  }
  const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
  if (!utf8) return store.appendNull(column);  // no memory for the text: the driver's value is null too
  if (store.appendUtf8(column, utf8, sqlite3_column_bytes(m_statement, column))) return;
  // Not well-formed UTF-8: SQLite's conversion, as the driver asks for it, decides what it reads as.
  const void* utf16 = sqlite3_column_text16(m_statement, column);
  if (!utf16) return store.appendNull(column);
  store.appendText(column, QStringView(static_cast<const char16_t*>(utf16),
                                       sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(char16_t))));
}

// The driver's message: SQLite's own (after a reset, for the generic
// SQLITE_ERROR, whose details the reset brings), else its "Unable to fetch row".
void SqliteRows::fail(int result) {
  if (result == SQLITE_ERROR) sqlite3_reset(m_statement);
  const QString text = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))).trimmed();
  if (result != SQLITE_ERROR) sqlite3_reset(m_statement);
  m_error = text.isEmpty() ? QCoreApplication::translate("QSQLiteResult", "Unable to fetch row") : text;
}

}  // namespace guias

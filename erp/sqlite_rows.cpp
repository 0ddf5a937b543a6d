#include "erp/sqlite_rows.h"

#include "erp/row_store.h"

#include <sqlite3.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QVariant>

namespace guias {

SqliteRows::SqliteRows(sqlite3* handle, const QString& sql) {
  const QByteArray utf8 = sql.toUtf8();
  const char* tail = nullptr;
  const int result = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &m_statement, &tail);
  if (result == SQLITE_OK && m_statement &&
      QByteArrayView(tail, utf8.constData() + utf8.size() - tail).trimmed().isEmpty())
    return;
  m_errorCode = result;
  m_error = result == SQLITE_OK
                ? QCoreApplication::translate("QSQLiteResult", "Unable to execute multiple statements at a time")
                : QString::fromUtf8(sqlite3_errmsg(handle)).trimmed();
  sqlite3_finalize(m_statement);
  m_statement = nullptr;
}

SqliteRows::~SqliteRows() { sqlite3_finalize(m_statement); }

int SqliteRows::columnCount() const { return sqlite3_column_count(m_statement); }

namespace {

// A declared column type as Qt's SQLite driver reads it.
QMetaType::Type declaredType(const QString& declared) {
  const QString name = declared.toLower();
  if (name == QLatin1String("integer") || name == QLatin1String("int")) return QMetaType::Int;
  if (name == QLatin1String("double") || name == QLatin1String("float") || name == QLatin1String("real") ||
      name.startsWith(QLatin1String("numeric")))
    return QMetaType::Double;
  if (name == QLatin1String("blob")) return QMetaType::QByteArray;
  if (name == QLatin1String("boolean") || name == QLatin1String("bool")) return QMetaType::Bool;
  return QMetaType::QString;
}

QMetaType::Type valueType(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_INTEGER:
      return QMetaType::Int;
    case SQLITE_FLOAT:
      return QMetaType::Double;
    case SQLITE_BLOB:
      return QMetaType::QByteArray;
    case SQLITE_TEXT:
      return QMetaType::QString;
    default:
      return QMetaType::UnknownType;
  }
}

}  // namespace

std::vector<FieldDef> SqliteRows::fields(bool rowStepped) const {
  std::vector<FieldDef> fields;
  for (int column = 0; column < columnCount(); ++column) {
    const QString name = QString::fromUtf8(sqlite3_column_name(m_statement, column)).remove(u'"');
    const QString declared = QString::fromUtf8(sqlite3_column_decltype(m_statement, column));
    const QMetaType::Type type = !declared.isEmpty() ? declaredType(declared)
                                 : rowStepped        ? valueType(sqlite3_column_type(m_statement, column))
                                                     : QMetaType::UnknownType;
    fields.push_back({name, type, -1});
  }
  return fields;
}

bool SqliteRows::step() {
  const int result = sqlite3_step(m_statement);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE)
    sqlite3_reset(m_statement);
  else
    fail(result);
  return false;
}

qint64 SqliteRows::rowBytes() const {
  qint64 bytes = 0;
  const int columns = sqlite3_column_count(m_statement);
  for (int column = 0; column < columns; ++column) {
    const int type = sqlite3_column_type(m_statement, column);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) bytes += sqlite3_column_bytes(m_statement, column);
  }
  return bytes;
}

void SqliteRows::appendRow(RowStore& store) {
  for (int column = 0; column < store.fieldCount(); ++column) appendCell(store, column);
  store.endRow();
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
  m_errorCode = result;
  if (result == SQLITE_ERROR) sqlite3_reset(m_statement);
  const QString text = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))).trimmed();
  if (result != SQLITE_ERROR) sqlite3_reset(m_statement);
  m_error = text.isEmpty() ? QCoreApplication::translate("QSQLiteResult", "Unable to fetch row") : text;
}

}  // namespace guias

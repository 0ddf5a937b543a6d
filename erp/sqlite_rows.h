#pragma once

#include "rows/row_source.h"

#include <QString>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace guias {

class RowStore;

// The rows of a statement on the connection of Qt's SQLite driver, read
// straight from SQLite into the row store: UTF-8 text decoded once into the
// store's blocks, where the driver would have SQLite convert every cell to
// UTF-16 and wrap it in a fresh QString and QVariant (two thirds of the
// load's own time). Each cell becomes the text the driver's value would give,
// and the columns are described as the driver describes them, so the store
// is filled as through the driver.
class SqliteRows {
 public:
  // Compiles Sql on Handle itself, so that no row is read before step(): not
  // even the first, which Qt's driver would copy whole as it runs the
  // statement. Not valid when it does not compile (see error()).
  SqliteRows(sqlite3* handle, const QString& sql);
  ~SqliteRows();
  SqliteRows(const SqliteRows&) = delete;
  SqliteRows& operator=(const SqliteRows&) = delete;
  bool valid() const { return m_statement != nullptr; }

  int columnCount() const;
  // The columns as Qt's driver describes them: named as SQLite names them
  // (without '"'), typed by their declared type, else by the type of the
  // row stepped to (when there is one).
  std::vector<FieldDef> fields(bool rowStepped) const;

  // Steps to the next row; false at the end or on an error.
  bool step();
  // The bytes the row stepped to holds, as SQLite has it (UTF-8 text, blobs):
  // known before anything of it is copied.
  qint64 rowBytes() const;
  // Appends the row stepped to.
  void appendRow(RowStore& store);
  // After step returned false: empty at the end, else the error in the
  // words the driver would have given.
  const QString& error() const { return m_error; }
  // SQLite's result code for that error: SQLITE_NOMEM past its heap limit,
  // SQLITE_TOOBIG past the length of a text.
  int errorCode() const { return m_errorCode; }

 private:
  void appendCell(RowStore& store, int column);
  void fail(int result);

  sqlite3_stmt* m_statement = nullptr;
  QString m_error;
  int m_errorCode = 0;
};

}  // namespace guias

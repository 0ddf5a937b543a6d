#pragma once

#include <QString>

class QSqlQuery;
struct sqlite3_stmt;

namespace guias {

class RowStore;

// The rows of a statement run by Qt's SQLite driver, read straight from
// SQLite into the row store: UTF-8 text decoded once into the store's blocks,
// where the driver would have SQLite convert every cell to UTF-16 and wrap it
// in a fresh QString and QVariant (two thirds of the load's own time). Each
// cell becomes the text the driver's value would give, so both paths fill
// the store alike.
class SqliteRows {
 public:
  // The statement under Query, a query of Qt's SQLite driver that has run;
  // empty (null statement) for any other driver.
  explicit SqliteRows(const QSqlQuery& query);
  bool valid() const { return m_statement != nullptr; }

  // Steps to the next row and appends it; false at the end or on an error.
  // The query must have read the rows before through its own next() (at
  // least the first, which the driver fetches as it runs the statement), and
  // nothing may read it through the query afterwards.
  bool appendNext(RowStore& store);
  // After appendNext returned false: empty at the end, else the error in the
  // words the driver would have given.
  const QString& error() const { return m_error; }

 private:
  void appendCell(RowStore& store, int column);
  void fail(int result);

  sqlite3_stmt* m_statement = nullptr;
  QString m_error;
};

}  // namespace guias

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <vector>

namespace guias {

// A small company database in a temporary SQLite file: an OITM table with the
// given rows (itemCode, ItemName, CodeBars; a null QVariant is SQL NULL).
class SqliteFixture {
 public:
  using Row = std::vector<QVariant>;
  explicit SqliteFixture(const std::vector<Row>& rows,
                         const QStringList& columns = {"ItemCode", "ItemName", "CodeBars"});
  QString path() const { return m_dir.filePath(QStringLiteral("company.sqlite")); }
  // Writes an INI file pointing at this database and returns its path.
  QString writeSettings(const QString& statement = {}) const;

  // The item query over this table that keeps the rows in the order they were given.
  static QString itemsInRowOrder();

 private:
  QTemporaryDir m_dir;
};

}  // namespace guias

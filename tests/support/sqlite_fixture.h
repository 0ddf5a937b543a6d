#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <vector>

// A small company database in a temporary SQLite file: an OITM table with the
// given rows (ItemCode, ItemName, CodeBars; a null QVariant is SQL NULL).
class TSqliteFixture {
public:
  using TRow = std::vector<QVariant>;
  explicit TSqliteFixture(const std::vector<TRow>& Rows,
                          const QStringList& Columns = {"ItemCode", "ItemName", "CodeBars"});
  QString Path() const { return FDir.filePath(QStringLiteral("company.sqlite")); }
  // Writes an INI file pointing at this database and returns its path.
  QString WriteSettings(const QString& Statement = {}) const;

private:
  QTemporaryDir FDir;
};

/*
 * Creates the OITM table in a SQLite file inside the temporary directory, with every given column
 * as NVARCHAR(100). It inserts the rows in one transaction through a connection used only here,
 * then closes and removes that connection, so the code under test opens the file on its own.
 * writeSettings then points an INI file at that file.
 */
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace guias {

QString SqliteFixture::itemsInRowOrder() {
  // rowid grows with each insert, so this query returns the rows in the order the constructor
  // inserted them.
  return QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY rowid");
}

SqliteFixture::SqliteFixture(const std::vector<Row>& rows, const QStringList& columns) {
  // The connection name carries the temporary directory's path, so fixtures alive at the same time
  // never share a Qt connection name.
  const QString name = QStringLiteral("fixture-") + m_dir.path();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path());
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    QStringList defs, marks;
    for (const QString& c : columns) {
      defs << c + QStringLiteral(" NVARCHAR(100)");
      marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE OITM (%1)").arg(defs.join(u','))));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO OITM VALUES (%1)").arg(marks.join(u',')));
    for (const Row& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i)
        q.bindValue(static_cast<int>(i), row[i].isNull() ? QVariant(QMetaType::fromType<QString>()) : row[i]);
      EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    db.commit();
    db.close();
  }
  // The QSqlDatabase handle has gone out of scope in the block above, so no copy of it is alive
  // when the connection is removed.
  QSqlDatabase::removeDatabase(name);
}

QString SqliteFixture::writeSettings(const QString& statement) const {
  const QString iniPath = m_dir.filePath(QStringLiteral("guias.ini"));
  QFile ini(iniPath);
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QString text = QStringLiteral("[Connection]\nDriver=SQLite\nFile=%1\n").arg(path());
  // With an empty statement the file has only the Connection group; otherwise a Query group
  // carries the statement in double quotes.
  if (!statement.isEmpty()) text += QStringLiteral("[Query]\nStatement=\"%1\"\n").arg(statement);
  ini.write(text.toUtf8());
  return iniPath;
}

}  // namespace guias

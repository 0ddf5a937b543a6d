#include "tests/support/sqlite_fixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

TSqliteFixture::TSqliteFixture(const std::vector<TRow>& Rows, const QStringList& Columns) {
  const QString Name = QStringLiteral("fixture-") + FDir.path();
  {
    QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
    Db.setDatabaseName(Path());
    EXPECT_TRUE(Db.open()) << Db.lastError().text().toStdString();
    QStringList Defs, Marks;
    for (const QString& C : Columns) {
      Defs << C + QStringLiteral(" NVARCHAR(100)");
      Marks << QStringLiteral("?");
    }
    QSqlQuery Q(Db);
    EXPECT_TRUE(Q.exec(QStringLiteral("CREATE TABLE OITM (%1)").arg(Defs.join(u','))));
    Db.transaction();
    Q.prepare(QStringLiteral("INSERT INTO OITM VALUES (%1)").arg(Marks.join(u',')));
    for (const TRow& Row : Rows) {
      for (std::size_t I = 0; I < Row.size(); ++I)
        Q.bindValue(static_cast<int>(I), Row[I].isNull() ? QVariant(QMetaType::fromType<QString>()) : Row[I]);
      EXPECT_TRUE(Q.exec()) << Q.lastError().text().toStdString();
    }
    Db.commit();
    Db.close();
  }
  QSqlDatabase::removeDatabase(Name);
}

QString TSqliteFixture::WriteSettings(const QString& Statement) const {
  const QString IniPath = FDir.filePath(QStringLiteral("guias.ini"));
  QFile Ini(IniPath);
  EXPECT_TRUE(Ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QString Text = QStringLiteral("[Connection]\nDriver=SQLite\nFile=%1\n").arg(Path());
  if (!Statement.isEmpty()) Text += QStringLiteral("[Query]\nStatement=\"%1\"\n").arg(Statement);
  Ini.write(Text.toUtf8());
  return IniPath;
}

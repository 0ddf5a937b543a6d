#include "erp/connection.h"
#include "erp/database_error.h"
#include "erp/item_query.h"
#include "tests/support/sqlite_fixture.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString DemoDatabase(const QTemporaryDir& Dir) {
  const QString File = Dir.filePath(QStringLiteral("demo.sqlite"));
  const QString Script = qEnvironmentVariable("GUIAS_SOURCE_DIR") + QStringLiteral("/scripts/make_demo_db.py");
  EXPECT_EQ(QProcess::execute(QStringLiteral("python3"), {Script, File}), 0);
  return File;
}

std::vector<QString> Column(TItemQuery& Q, const char* Name) {
  std::vector<QString> Values;
  const int Index = Q.FindField(QString::fromLatin1(Name));
  for (Q.First(); !Q.Eof(); Q.Next()) Values.push_back(Q.FieldValue(Index).toString());
  return Values;
}

TEST(Loading, DemoDatabaseThroughQtSqliteAndThroughOdbcGiveTheSameRows) {
  QTemporaryDir Dir;
  const QString File = DemoDatabase(Dir);

  const TConnectionSettings Native = TConnectionSettings::SQLiteFile(File);
  TConnection NativeConnection(Native);
  TItemQuery NativeQuery(NativeConnection, Native.Statement);
  NativeQuery.Open();

  TConnectionSettings Odbc;
  Odbc.Driver = QStringLiteral("SQLite3");
  Odbc.File = File;
  TConnection OdbcConnection(Odbc);
  TItemQuery OdbcQuery(OdbcConnection, Odbc.Statement);
  OdbcQuery.Open();

  ASSERT_EQ(NativeQuery.RecordCount(), 5000);
  EXPECT_EQ(OdbcQuery.RecordCount(), 5000);
  EXPECT_EQ(NativeQuery.FieldCount(), 3);
  for (const char* C : {"ItemCode", "ItemName", "CodeBars"})
    EXPECT_EQ(Column(NativeQuery, C), Column(OdbcQuery, C)) << C;

  EXPECT_TRUE(NativeQuery.Locate(QStringLiteral("itemcode"), QStringLiteral("NULLBAR"), {}));
  EXPECT_TRUE(NativeQuery.FieldValues(QStringLiteral("codebars")).isNull());
  EXPECT_TRUE(NativeQuery.Locate(QStringLiteral("itemname"), QStringLiteral("Código de barras con acento"), {}));
  EXPECT_EQ(NativeQuery.FieldValues(QStringLiteral("codebars")).toString(), QStringLiteral("CAÑA-7"));
}

TEST(Loading, UnreachableServerFailsTwiceQuicklyAndLeavesTheDatasetClosed) {
  QTcpServer Probe;
  ASSERT_TRUE(Probe.listen(QHostAddress::LocalHost));
  const quint16 ClosedPort = Probe.serverPort();
  Probe.close();

  TConnectionSettings S;
  S.Server = QStringLiteral("127.0.0.1");
  S.Port = ClosedPort;
  S.User = QStringLiteral("sa");
  S.Password = QStringLiteral("Secreto;123");
  S.Encrypt = QStringLiteral("off");
  TConnection Connection(S);
  TItemQuery Query(Connection, S.Statement);

  QStringList Errors;
  try { Connection.Open(); } catch (const EDatabaseError& E) { Errors << E.Message(); }
  try { Query.Open(); } catch (const EDatabaseError& E) { Errors << E.Message(); }
  ASSERT_EQ(Errors.size(), 2) << "the query tries to connect once more and fails again";
  for (const QString& E : Errors) {
    EXPECT_FALSE(E.isEmpty());
    EXPECT_FALSE(E.contains(QStringLiteral("Secreto")));
  }
  EXPECT_FALSE(Query.Active());
}

TEST(Loading, AMissingSqliteFileIsAnErrorNotANewDatabase) {
  QTemporaryDir Dir;
  const TConnectionSettings S = TConnectionSettings::SQLiteFile(Dir.filePath(QStringLiteral("absent.sqlite")));
  TConnection Connection(S);
  EXPECT_THROW(Connection.Open(), EDatabaseError);
  EXPECT_FALSE(QFile::exists(S.File));
}

}  // namespace

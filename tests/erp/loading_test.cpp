#include "erp/connection.h"
#include "erp/database_error.h"
#include "erp/item_query.h"
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace guias {

namespace {

QString demoDatabase(const QTemporaryDir& dir) {
  const QString file = dir.filePath(QStringLiteral("demo.sqlite"));
  const QString script = qEnvironmentVariable("GUIAS_SOURCE_DIR") + QStringLiteral("/scripts/make_demo_db.py");
  EXPECT_EQ(QProcess::execute(QStringLiteral("python3"), {script, file}), 0);
  return file;
}

std::vector<QString> column(ItemQuery& q, const char* name) {
  std::vector<QString> values;
  const int index = q.findField(QString::fromLatin1(name));
  for (q.first(); !q.eof(); q.next()) values.push_back(q.fieldValue(index).toString());
  return values;
}

TEST(Loading, DemoDatabaseThroughQtSqliteAndThroughOdbcGiveTheSameRows) {
  QTemporaryDir dir;
  const QString file = demoDatabase(dir);

  const ConnectionSettings native = ConnectionSettings::sqLiteFile(file);
  Connection nativeConnection(native);
  ItemQuery nativeQuery(nativeConnection, native.statement);
  nativeQuery.open();

  ConnectionSettings odbc;
  odbc.driver = QStringLiteral("SQLite3");
  odbc.file = file;
  Connection odbcConnection(odbc);
  ItemQuery odbcQuery(odbcConnection, odbc.statement);
  odbcQuery.open();

  ASSERT_EQ(nativeQuery.recordCount(), 5000);
  EXPECT_EQ(odbcQuery.recordCount(), 5000);
  EXPECT_EQ(nativeQuery.fieldCount(), 3);
  for (const char* c : {"ItemCode", "ItemName", "CodeBars"})
    EXPECT_EQ(column(nativeQuery, c), column(odbcQuery, c)) << c;

  EXPECT_TRUE(nativeQuery.locate(QStringLiteral("itemcode"), QStringLiteral("NULLBAR"), {}));
  EXPECT_TRUE(nativeQuery.fieldValues(QStringLiteral("codebars")).isNull());
  EXPECT_TRUE(nativeQuery.locate(QStringLiteral("itemname"), QStringLiteral("Código de barras con acento"), {}));
  EXPECT_EQ(nativeQuery.fieldValues(QStringLiteral("codebars")).toString(), QStringLiteral("CAÑA-7"));
}

TEST(Loading, UnreachableServerFailsTwiceQuicklyAndLeavesTheDatasetClosed) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 closedPort = probe.serverPort();
  probe.close();

  ConnectionSettings s;
  s.server = QStringLiteral("127.0.0.1");
  s.port = closedPort;
  s.user = QStringLiteral("sa");
  s.password = QStringLiteral("Secreto;123");
  s.encrypt = QStringLiteral("off");
  Connection connection(s);
  ItemQuery query(connection, s.statement);

  QStringList errors;
  try {
    connection.open();
  } catch (const DatabaseError& e) {
    errors << e.message();
  }
  try {
    query.open();
  } catch (const DatabaseError& e) {
    errors << e.message();
  }
  ASSERT_EQ(errors.size(), 2) << "the query tries to connect once more and fails again";
  for (const QString& e : errors) {
    EXPECT_FALSE(e.isEmpty());
    EXPECT_FALSE(e.contains(QStringLiteral("Secreto")));
  }
  EXPECT_FALSE(query.active());
}

TEST(Loading, AMissingSqliteFileIsAnErrorNotANewDatabase) {
  QTemporaryDir dir;
  const ConnectionSettings s = ConnectionSettings::sqLiteFile(dir.filePath(QStringLiteral("absent.sqlite")));
  Connection connection(s);
  EXPECT_THROW(connection.open(), DatabaseError);
  EXPECT_FALSE(QFile::exists(s.file));
}

}  // namespace

}  // namespace guias

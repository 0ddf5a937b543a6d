// guias-print with a hostile statement or connection setting, on a real
// SQLite file (through Qt's driver and through SQLite's ODBC driver) and on
// the TDS stand-in: each is refused or stopped with exit code 2 and a message
// that names the setting and the file, in bounded time, and leaves the
// database as it was and no file written.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/tds_server.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace guias {

namespace {

const std::vector<SqliteFixture::Row> threeItems = {{"A1", "Uno", "111"}, {"B2", "Dos", "222"}, {"C3", "Tres", "333"}};
const QString extension = qEnvironmentVariable("GUIAS_TEST_EXTENSION");
const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");

int rowsIn(const QString& file) {
  const QString name = QStringLiteral("count-") + file;
  int rows = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlQuery query(db);
    if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM OITM")) && query.next())
      rows = query.value(0).toInt();
  }
  QSqlDatabase::removeDatabase(name);
  return rows;
}

struct HostileCase {
  const char* name;
  const char* driver;  // SQLite: Qt's driver; SQLite3: SQLite's ODBC driver
  QString file;        // %1: the database file
  QString statement;
  int timeout;
  QString says;  // %1: the settings file
};
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

const HostileCase hostileCases[] = {
    {"native_code_through_odbc", "SQLite3", QStringLiteral("%1"),
     QStringLiteral("SELECT load_extension('%1') AS ItemCode, ItemName, CodeBars FROM OITM").arg(extension), 30,
     QStringLiteral("The setting Query/Statement in the settings file %1 calls load_extension(), which acts outside "
                    "the query's result")},
    {"native_code_through_qt", "SQLite", QStringLiteral("%1"),
     QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM WHERE load_extension('%1') IS NULL").arg(extension),
     30, QStringLiteral("The setting Query/Statement in the settings file %1 calls load_extension()")},
    {"second_statement_without_a_semicolon", "SQLite3", QStringLiteral("%1"),
     QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM DISABLE TRIGGER ALL ON OITM"), 30,
     QStringLiteral("The setting Query/Statement in the settings file %1 holds \"TRIGGER\" after \"DISABLE\" where a "
                    "SELECT has its end, or the next clause; the item query is one SELECT and nothing else")},
    {"sequence_value", "SQLite", QStringLiteral("%1"),
     QStringLiteral("SELECT NEXT VALUE FOR dbo.seq AS ItemCode, ItemName, CodeBars FROM OITM"), 30,
     QStringLiteral("The setting Query/Statement in the settings file %1 holds NEXT VALUE FOR")},
    {"driver_key_in_the_file_name", "SQLite3", QStringLiteral("%1;LoadExt=%2;").arg(QStringLiteral("%1"), extension),
     QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM"), 30,
     QStringLiteral("The setting Connection/File cannot hold \";\", \"{\" or \"}\"")},
    {"endless_recursive_query", "SQLite", QStringLiteral("%1"),
     endless + QStringLiteral("SELECT x AS ItemCode, x AS ItemName, x AS CodeBars FROM c WHERE x < 0"), 2,
     QStringLiteral("QueryGuias: The item query did not end within its time limit of 2 s (Query/Timeout); raise "
                    "Query/Timeout in the settings file %1")},
};

class HostileStatement : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileStatement, EndsWithCodeTwoAndChangesNothing) {
  const HostileCase& c = GetParam();
  SqliteFixture db(threeItems);
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("guias.ini"));
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("[Connection]\nDriver=%1\nFile=\"%2\"\n[Query]\nStatement=\"%3\"\nTimeout=%4\n")
                 .arg(QLatin1String(c.driver), c.file.arg(db.path()), c.statement)
                 .arg(c.timeout)
                 .toUtf8());
  file.close();
  const QString marker = dir.filePath(QStringLiteral("extension-ran"));
  const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));

  QElapsedTimer clock;
  clock.start();
  const ProcessRun run = guiasPrint({QStringLiteral("A1"), QStringLiteral("--pdf"), pdf}, ini, {}, {},
                                    {QStringLiteral("GUIAS_EXTENSION_MARKER=") + marker});
  EXPECT_LT(clock.elapsed(), 5000 + c.timeout * 1000);
  EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
  const QString says = c.says.contains(QLatin1String("%1")) ? c.says.arg(ini) : c.says;
  EXPECT_TRUE(run.err.contains(says)) << run.err.toStdString();
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("guias-print: "))) << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(marker)) << "the extension ran";
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(rowsIn(db.path()), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileStatement, testing::ValuesIn(hostileCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A server that sends one row every second: stopped at half of Timeout.
TEST(HostileServer, SlowRowsEndWithCodeTwoAtTheLoadLimit) {
  const TdsServer::Options options = TdsServer::slowRows(1);
  TdsServer server(options);
  ASSERT_TRUE(server.started());
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("guias.ini"));
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral("[Connection]\nServer=127.0.0.1\nPort=%1\nUser=%2\nPassword=%3\n[Query]\nTimeout=4\n")
                 .arg(server.port())
                 .arg(options.user, options.password)
                 .toUtf8());
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));

  QElapsedTimer clock;
  clock.start();
  const ProcessRun run = guiasPrint({QStringLiteral("A1"), QStringLiteral("--pdf"), pdf}, ini);
  EXPECT_LT(clock.elapsed(), 6000);
  EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("did not end within its time limit of 2 s, half of Query/Timeout (4 s")))
      << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(server.events(QStringLiteral("attention")).size(), 1u);
}

}  // namespace

}  // namespace guias

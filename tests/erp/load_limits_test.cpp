// The item query's load is bounded: Query/Timeout stops it, first row to last,
// and SQLite's own guards hold behind the statement check.
#include "erp/connection.h"
#include "erp/connection_settings.h"
#include "erp/database_error.h"
#include "erp/item_query.h"
#include "erp/sqlite_guard.h"
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace guias {

namespace {

const std::vector<SqliteFixture::Row> threeItems = {{"A1", "Uno", "111"}, {"B2", "Dos", "222"}, {"C3", "Tres", "333"}};

QString writeIni(const SqliteFixture& db, const QString& statement, int timeout) {
  const QString path = db.path() + QStringLiteral(".ini");
  QFile ini(path);
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write(QStringLiteral("[Connection]\nDriver=SQLite\nFile=%1\n[Query]\nStatement=%2\nTimeout=%3\n")
                .arg(db.path(), statement)
                .arg(timeout)
                .toUtf8());
  return path;
}

struct EndlessCase {
  const char* name;
  const char* statement;
};
void PrintTo(const EndlessCase& c, std::ostream* out) { *out << c.name; }

class EndlessQuery : public testing::TestWithParam<EndlessCase> {};

// An endless recursive query, whether it yields rows or only works inside
// SQLite, ends at the limit with a message that names it and the file.
TEST_P(EndlessQuery, StopsAtTheTimeLimitOnSqlite) {
  SqliteFixture db(threeItems);
  const QString iniPath = writeIni(db, QString::fromLatin1(GetParam().statement), 2);
  const ConnectionSettings settings = ConnectionSettings::load(iniPath);
  Connection connection(settings);
  ItemQuery query(connection, settings.statement);
  QElapsedTimer clock;
  clock.start();
  try {
    query.open();
    ADD_FAILURE() << "an endless query ended";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("QueryGuias: The item query did not end within its time limit of 2 s "
                                          "(Query/Timeout); raise Query/Timeout in the settings file %1 if reading "
                                          "the items takes longer")
                               .arg(iniPath));
  }
  EXPECT_GE(clock.elapsed(), 1900);
  EXPECT_LT(clock.elapsed(), 4000) << "ran past the limit";
  EXPECT_FALSE(query.active());
}

INSTANTIATE_TEST_SUITE_P(
    Queries, EndlessQuery,
    testing::Values(EndlessCase{"no_row_ever",
                                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                "SELECT x AS ItemCode, x AS ItemName, x AS CodeBars FROM c WHERE x < 0"},
                    EndlessCase{"rows_without_end",
                                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                "SELECT x AS ItemCode, x AS ItemName, x AS CodeBars FROM c"}),
    [](const testing::TestParamInfo<EndlessCase>& info) { return std::string(info.param.name); });

// Endless rows of a megabyte stop at the memory bound (lowered here to keep
// the test light), with a message, long before the machine runs out.
TEST(MemoryBound, EndlessLargeRowsStopAtTheBoundWithAMessage) {
  SqliteFixture db(threeItems);
  const QString iniPath = writeIni(db,
                                   QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                                  "SELECT x AS ItemCode, replace(printf('%.1000c', 'x'), 'x', "
                                                  "printf('%.1000c', 'x')) AS ItemName, "
                                                  "x AS CodeBars FROM c"),
                                   300);
  const ConnectionSettings settings = ConnectionSettings::load(iniPath);
  Connection connection(settings);
  ItemQuery query(connection, settings.statement);
  query.setMemoryLimit(std::size_t(64) << 20);
  try {
    query.open();
    ADD_FAILURE() << "an endless query ended";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(
        e.message().startsWith(QStringLiteral("QueryGuias: The item list is larger than the 64 MB this "
                                              "program holds in memory (")))
        << e.message().toStdString();
    EXPECT_TRUE(e.message().endsWith(QStringLiteral("rows read); make Query/Statement in the settings file %1 read "
                                                    "fewer rows or shorter columns")
                                         .arg(iniPath)))
        << e.message().toStdString();
  }
  EXPECT_FALSE(query.active());
}

// The rows of OITM in the file, read past the program.
int rowsIn(const QString& file) {
  sqlite3* db = nullptr;
  int rows = -1;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM OITM", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
      rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
  }
  sqlite3_close(db);
  return rows;
}

// Runs Sql on a connection of SQLite's own with extension loading allowed: the control.
bool runWithExtensionsAllowed(const QString& file, const QByteArray& sql) {
  sqlite3* db = nullptr;
  bool ran = sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK &&
             sqlite3_enable_load_extension(db, 1) == SQLITE_OK &&
             sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ran;
}

// Behind the statement check, the connection to the SQLite file refuses by
// itself what the check keeps out: loading native code, writing.
TEST(SqliteGuards, TheConnectionItselfLoadsNoExtensionAndWritesNothing) {
  SqliteFixture db(threeItems);
  QTemporaryDir dir;
  const QString marker = dir.filePath(QStringLiteral("extension-ran"));
  qputenv("GUIAS_EXTENSION_MARKER", marker.toUtf8());
  const QByteArray load = "SELECT load_extension('" + qgetenv("GUIAS_TEST_EXTENSION") + "')";

  Connection connection(ConnectionSettings::sqLiteFile(db.path()));
  connection.open();
  QSqlQuery query(connection.database());
  EXPECT_FALSE(query.exec(QString::fromUtf8(load)));
  EXPECT_TRUE(query.lastError().text().contains(QLatin1String("not authorized")))
      << query.lastError().text().toStdString();
  ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA query_only")) && query.next());
  EXPECT_EQ(query.value(0).toInt(), 1);
  EXPECT_FALSE(query.exec(QStringLiteral("DELETE FROM OITM")));
  EXPECT_FALSE(query.exec(QStringLiteral("SELECT hex(zeroblob(10000000))")) && query.next())
      << "a text past the length limit";
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_EQ(rowsIn(db.path()), 3);

  // The extension does what it says where nothing stops it.
  SqliteFixture control(threeItems);
  ASSERT_TRUE(runWithExtensionsAllowed(control.path(), load));
  EXPECT_TRUE(QFile::exists(marker));
  EXPECT_EQ(rowsIn(control.path()), 0);
  qunsetenv("GUIAS_EXTENSION_MARKER");
}

// What a value of Sql is on a connection of SQLite's own, without our bounds: the control.
QVariant plainSqliteValue(const QString& sql) {
  sqlite3* db = nullptr;
  QVariant value;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open(":memory:", &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

// The functions whose one call is bounded give what SQLite's own give, for
// what a label query writes; past their bounds they stop at once with a
// message; and the connection's limits and temporary storage are set.
TEST(SqliteGuards, BoundedCallsGiveSQLitesOwnResultsAndStopPastTheirBounds) {
  SqliteFixture db(threeItems);
  Connection connection(ConnectionSettings::sqLiteFile(db.path()));
  connection.open();
  QSqlQuery query(connection.database());
  const char* const same[] = {
      "printf('%05d|%-9s|%.3f|%x|%,d|%c|%q|%%|%!.3g|%s', 42, 'ab', 3.14159, 255, 1234567, 'xyz', 'o''k', 1e-5, NULL)",
      "format('%s and %s', 'uno', x'4142')",
      "printf('%10.4s|%-+6d|% d', 'abcdefgh', 7, 8)",
      "printf(NULL)",
      "instr('cañada', 'ñ')",
      "instr(x'000102', x'01')",
      "replace('a-b-c', '-', '+')",
      "replace(NULL, 'a', 'b')",
      "'Año' LIKE 'a%'",
      "'abc' LIKE 'a!%' ESCAPE '!'",
      "'abc' GLOB '[a-c]*'",
  };
  for (const char* expression : same) {
    const QString sql = QStringLiteral("SELECT ") + QLatin1String(expression);
    ASSERT_TRUE(query.exec(sql) && query.next()) << expression << query.lastError().text().toStdString();
    EXPECT_EQ(query.value(0).isNull(), plainSqliteValue(sql).isNull()) << expression;
    EXPECT_EQ(query.value(0).toString(), plainSqliteValue(sql).toString()) << expression;
  }
  const std::pair<const char*, const char*> refused[] = {
      {"printf('%.*c', 2147483647, 'x')", "given by *"},
      {"printf('%2000000000c', 'x')", "larger than 1000"},
      {"format('%!.1001f', 1.5)", "larger than 1000"},
      {"printf('%.99999999999999999999d', 1)", "larger than 1000"},
      {"instr(replace(printf('%.1000c', 'a'), 'a', printf('%.1000c', 'a')), printf('%.999c', 'a') || 'b')",
       "pass 256 MB"},
  };
  for (const auto& [expression, says] : refused) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(query.exec(QStringLiteral("SELECT ") + QLatin1String(expression)) && query.next()) << expression;
    EXPECT_TRUE(query.lastError().text().contains(QLatin1String(says))) << query.lastError().text().toStdString();
    EXPECT_LT(clock.elapsed(), 1000) << expression;
  }
  ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA temp_store")) && query.next());
  EXPECT_EQ(query.value(0).toInt(), 2) << "in memory";
  sqlite3* handle = sqliteHandle(connection.database());
  ASSERT_TRUE(handle);
  EXPECT_EQ(sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, -1), maxSqliteValueBytes);
  EXPECT_EQ(sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, -1), 0);
  EXPECT_EQ(sqlite3_limit(handle, SQLITE_LIMIT_EXPR_DEPTH, -1), 200);
  EXPECT_EQ(sqlite3_hard_heap_limit64(-1), maxSqliteHeapBytes);
}

}  // namespace

}  // namespace guias

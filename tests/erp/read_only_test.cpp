// The item query only reads: a statement that could write is refused before
// any driver sees it, however it is hidden, and what is accepted runs on the
// SQLite file through Qt's own driver and through the SQLite ODBC driver.
#include "erp/connection.h"
#include "erp/connection_settings.h"
#include "erp/database_error.h"
#include "erp/item_query.h"
#include "erp/read_only_statement.h"
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace guias {

namespace {

struct StatementCase {
  const char* name;
  QString statement;
  const char* refusal;  // part of the reason; nullptr: accepted
};
void PrintTo(const StatementCase& testCase, std::ostream* out) { *out << testCase.name; }

const StatementCase statementCases[] = {
    {"plain_select", "SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode", nullptr},
    {"lower_case_with_a_final_semicolon", "select ItemCode, ItemName, CodeBars from OITM order by ItemCode ;", nullptr},
    {"with_then_select",
     "WITH c AS (SELECT ItemCode, ItemName, CodeBars FROM OITM) SELECT ItemCode, ItemName, CodeBars FROM c", nullptr},
    {"writing_words_inside_literals_names_and_comments",
     "SELECT ItemCode, ItemName, [CodeBars] /* UPDATE */ FROM OITM WHERE ItemName <> 'x''; DELETE FROM OITM' "
     "AND \"ItemCode\" <> 'DROP' -- DROP TABLE OITM\n",
     nullptr},
    {"delete", "DELETE FROM OITM", "not \"DELETE\""},
    {"drop", "DROP TABLE OITM", "not \"DROP\""},
    {"pragma", "PRAGMA writable_schema = 1", "not \"PRAGMA\""},
    {"second_statement_after_a_semicolon", "SELECT ItemCode, ItemName, CodeBars FROM OITM; DROP TABLE OITM",
     "more than one statement"},
    {"second_select_after_a_semicolon", "SELECT 1; SELECT 2", "more than one statement"},
    {"second_statement_without_a_semicolon", "SELECT ItemCode, ItemName, CodeBars FROM OITM DELETE FROM OITM",
     "the word DELETE"},
    {"select_into_makes_a_table", "SELECT ItemCode, ItemName, CodeBars INTO Copia FROM OITM", "the word INTO"},
    {"with_then_delete", "WITH c AS (SELECT ItemCode FROM OITM) DELETE FROM OITM", "the word DELETE"},
    {"procedure_call", "SELECT 1 EXEC xp_cmdshell 'dir'", "the word EXEC"},
    {"remote_query", "SELECT * FROM OPENQUERY(Otro, 'DELETE FROM OITM')", "the word OPENQUERY"},
    // SQL Server nests block comments, SQLite does not: each reading hides the
    // DELETE from the other, and either may be the one that runs.
    {"comment_that_sql_server_closes_later", "SELECT ItemCode FROM OITM /* /* */ ' */ DELETE FROM OITM --'",
     "the word DELETE"},
    {"comment_that_sqlite_closes_earlier", "SELECT ItemCode FROM OITM /* /* */ DELETE FROM OITM */", "the word DELETE"},
    // "]]" is a "]" inside a name for SQL Server; SQLite ends the name at the first "]".
    {"bracket_that_sqlite_closes_earlier", "SELECT [a]]; DELETE FROM OITM; --] FROM OITM", "more than one statement"},
    {"unclosed_quote", "SELECT ItemCode FROM OITM WHERE ItemName = 'abc", "never closed"},
    {"empty", "", "is empty"},
    {"only_a_comment", "-- SELECT", "is empty"},
};

class ReadOnlyStatement : public testing::TestWithParam<StatementCase> {};

TEST_P(ReadOnlyStatement, OnlyOneQueryThatReadsPasses) {
  const StatementCase& testCase = GetParam();
  const QString problem = readOnlyStatementProblem(testCase.statement);
  if (!testCase.refusal) {
    EXPECT_EQ(problem, QString());
  } else {
    EXPECT_TRUE(problem.contains(QLatin1String(testCase.refusal))) << problem.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Statements, ReadOnlyStatement, testing::ValuesIn(statementCases),
                         [](const testing::TestParamInfo<StatementCase>& info) { return info.param.name; });

// The rows of OITM in the file, read past the program.
int rowsIn(const QString& file) {
  const QString name = QStringLiteral("count-") + file;
  int rows = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    if (db.open()) {
      QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM OITM"), db);
      if (query.next()) rows = query.value(0).toInt();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return rows;
}

QString writeIni(const QString& path, const QString& driver, const QString& file, const QString& statement) {
  QFile ini(path);
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write(QStringLiteral("[Connection]\nDriver=%1\nFile=%2\n[Query]\nStatement=\"%3\"\n")
                .arg(driver, file, QString(statement).replace(u'"', QStringLiteral("\"\"")))
                .toUtf8());
  return path;
}

// Driver is the settings' Driver: "SQLite" for Qt's driver, "SQLite3" for the ODBC one.
class ReadOnlyOnSqlite : public testing::TestWithParam<const char*> {};

TEST_P(ReadOnlyOnSqlite, RefusedStatementsChangeNothingAndAcceptedOnesRead) {
  const QString driver = QString::fromLatin1(GetParam());
  SqliteFixture db({{"A1", "Uno", "111"}, {"B2", "Dos", "222"}, {"C3", "Tres", "333"}});
  const QString iniPath = db.path() + QStringLiteral(".ini");
  for (const StatementCase& testCase : statementCases) {
    SCOPED_TRACE(testCase.name);
    // Through the settings file, as the user writes it.
    if (!testCase.statement.contains(u'\n')) {
      writeIni(iniPath, driver, db.path(), testCase.statement);
      try {
        const ConnectionSettings settings = ConnectionSettings::load(iniPath);
        EXPECT_FALSE(testCase.refusal);
      } catch (const DatabaseError& e) {
        ASSERT_TRUE(testCase.refusal) << e.message().toStdString();
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("The setting Query/Statement in the settings file %1 ").arg(iniPath)))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String(testCase.refusal))) << e.message().toStdString();
      }
    }
    // Straight to the item query, past the settings.
    ConnectionSettings settings = ConnectionSettings::sqLiteFile(db.path());
    settings.driver = driver;
    Connection connection(settings);
    ItemQuery query(connection, testCase.statement);
    try {
      query.open();
      EXPECT_FALSE(testCase.refusal);
      EXPECT_EQ(query.recordCount(), 3);
      EXPECT_EQ(query.fieldCount(), 3);
    } catch (const DatabaseError& e) {
      ASSERT_TRUE(testCase.refusal) << e.message().toStdString();
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("QueryGuias: The statement "))) << e.message().toStdString();
      EXPECT_FALSE(query.active());
    }
    ASSERT_EQ(rowsIn(db.path()), 3) << "the table changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReadOnlyOnSqlite, testing::Values("SQLite", "SQLite3"));

}  // namespace

}  // namespace guias

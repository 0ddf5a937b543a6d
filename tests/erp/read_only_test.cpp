// The item query only reads: a statement that could write or call a
// function beyond those a label needs is refused before any driver sees it,
// however it is hidden, and what is accepted runs on the SQLite file.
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

// One statement together with the outcome the check should give it.
struct StatementCase {
  const char* name;
  QString statement;
  // A substring that must appear in the check's problem text; nullptr means the check must return
  // an empty problem.
  const char* refusal;  // part of the reason; nullptr: accepted
};
// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const StatementCase& testCase, std::ostream* out) { *out << testCase.name; }

// The test further down also runs every case through the settings file and the item query on the
// three-row fixture. Each accepted case there must return exactly 3 rows and 3 columns; for
// example, join_case_and_calls with LIMIT 10 still yields the fixture's 3 rows.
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
    {"join_case_and_calls",
     "SELECT DISTINCT a.ItemCode, UPPER(a.ItemName) AS ItemName, CASE WHEN a.CodeBars IS NULL THEN '' ELSE "
     "a.CodeBars END CodeBars FROM OITM a LEFT JOIN OITM b ON b.ItemCode = a.ItemCode WHERE a.ItemName NOT LIKE "
     "'%zz%' AND a.ItemCode IN (SELECT ItemCode FROM OITM) ORDER BY 1 LIMIT 10",
     nullptr},
    {"union_of_two_selects",
     "SELECT ItemCode, ItemName, CodeBars FROM OITM WHERE ItemCode < 'B' UNION ALL SELECT ItemCode, ItemName, "
     "CodeBars FROM OITM WHERE ItemCode >= 'B'",
     nullptr},
    // A second statement needs no ";" in T-SQL: it begins where the first is complete.
    {"second_statement_after_an_alias", "SELECT ItemCode, ItemName, CodeBars FROM OITM DISABLE TRIGGER ALL ON OITM",
     "holds \"TRIGGER\" after \"DISABLE\""},
    {"second_statement_after_order_by",
     "SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode ENABLE TRIGGER ALL ON OITM", "\"ENABLE\""},
    {"second_statement_after_a_condition",
     "SELECT ItemCode, ItemName, CodeBars FROM OITM WHERE 1 = 1 RAISERROR('x', 16, 1)", "holds \"RAISERROR\""},
    {"second_select_without_a_semicolon", "SELECT ItemCode, ItemName, CodeBars FROM OITM SELECT 2", "holds \"SELECT\""},
    {"locking_clause", "SELECT ItemCode, ItemName, CodeBars FROM OITM FOR BROWSE", "holds \"FOR\""},
    {"sequence_value", "SELECT NEXT VALUE FOR dbo.seq AS ItemCode, ItemName, CodeBars FROM OITM", "NEXT VALUE FOR"},
    {"sqlite_loads_native_code", "SELECT load_extension('/tmp/x.so') AS ItemCode, ItemName, CodeBars FROM OITM",
     "calls load_extension()"},
    {"sqlite_loads_native_code_by_a_quoted_name",
     "SELECT \"load_extension\" /* */ ('/tmp/x.so', 'init') AS ItemCode, ItemName, CodeBars FROM OITM",
     "calls load_extension()"},
    {"sqlite_tokenizer_pointer", "SELECT fts3_tokenizer('simple') AS ItemCode, ItemName, CodeBars FROM OITM",
     "calls fts3_tokenizer()"},
    {"sqlite_shell_writes_a_file", "SELECT ItemCode, writefile('/tmp/x', ItemName), CodeBars FROM OITM",
     "calls writefile()"},
    {"server_reads_a_file", "SELECT * FROM OPENROWSET(BULK '/etc/passwd', SINGLE_CLOB) AS x", "the word OPENROWSET"},
    {"other_server", "SELECT * FROM OPENDATASOURCE('SQLNCLI', 'Data Source=x').db.dbo.OITM", "the word OPENDATASOURCE"},
    {"server_procedure", "SELECT * FROM master.dbo.xp_dirtree", "the server procedure xp_dirtree"},
    // Calls: only the functions a label query needs, however the name is written.
    {"driver_writes_a_file", "SELECT ItemCode, ItemName, blob_export(x'41', '/tmp/x') AS CodeBars FROM OITM",
     "calls blob_export()"},
    {"driver_reads_a_file_by_a_quoted_name",
     "SELECT ItemCode, CAST(\"blob_import\"('/etc/passwd') AS TEXT) AS ItemName, CodeBars FROM OITM",
     "calls blob_import()"},
    {"unknown_function_in_brackets", "SELECT ItemCode, [sqlite_compileoption_get](1) AS ItemName, CodeBars FROM OITM",
     "calls sqlite_compileoption_get(), which is not among the functions"},
    {"unknown_function_in_backquotes_deep_inside",
     "SELECT ItemCode, upper(lower(trim((SELECT `zeroblob`(9) FROM OITM)))) AS ItemName, CodeBars FROM OITM",
     "calls zeroblob()"},
    {"table_valued_function", "SELECT atom AS ItemCode, 1 AS ItemName, 1 AS CodeBars FROM json_each('[1]')",
     "calls json_each()"},
    {"function_of_a_schema", "SELECT ItemCode, main.upper(ItemName) AS ItemName, CodeBars FROM OITM",
     "calls upper(), a function of a schema or an object"},
    {"function_behind_a_comment", "SELECT ItemCode, ItemName, fts3_tokenizer /* x */ ('simple') AS c FROM OITM",
     "calls fts3_tokenizer()"},
    {"allowed_functions_types_and_declared_columns",
     "WITH c(ItemCode, ItemName, CodeBars) AS (SELECT ItemCode, ItemName, CodeBars FROM OITM) SELECT "
     "upper(substr(ItemCode, 1, 9)) AS ItemCode, printf('%-9s', coalesce(ItemName, '')) || '' AS ItemName, "
     "CAST(CodeBars AS VARCHAR(20)) AS CodeBars FROM c WHERE ItemCode IN (SELECT ItemCode FROM OITM) AND EXISTS "
     "(SELECT 1) ORDER BY count(*) OVER (PARTITION BY ItemCode)",
     nullptr},
};

class ReadOnlyStatement : public testing::TestWithParam<StatementCase> {};

TEST_P(ReadOnlyStatement, OnlyOneQueryThatReadsPasses) {
  const StatementCase& testCase = GetParam();
  // Every case is checked with the SQLite dialect, so whether a function is allowed follows
  // SQLite's list. The same call can pass on SQL Server, as EachDatabaseHasItsOwnFunctions shows.
  const QString problem = readOnlyStatementProblem(testCase.statement, SqlDialect::SQLite);
  if (!testCase.refusal) {
    // An empty string is the check's answer for a statement it accepts.
    EXPECT_EQ(problem, QString());
  } else {
    EXPECT_TRUE(problem.contains(QLatin1String(testCase.refusal))) << problem.toStdString();
  }
}

// The case name becomes the test name, so each name must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Statements, ReadOnlyStatement, testing::ValuesIn(statementCases),
                         [](const testing::TestParamInfo<StatementCase>& info) { return info.param.name; });

// What item queries on SQL Server and SQLite are written with passes the
// check (these run on neither here); an unfinished statement is left to the
// database to report.
TEST(ReadOnlyStatement, TheClausesOfASelectInBothDialectsPass) {
  // These statements are only checked, never run. "SELECT ItemCode FROM" is unfinished but must
  // still pass, because reporting it is left to the database.
  const std::pair<SqlDialect, const char*> statements[] = {
      {SqlDialect::SqlServer,
       "SELECT T0.ItemCode, T0.ItemName, ISNULL(T1.BcdCode, T0.CodeBars) AS CodeBars FROM dbo.OITM T0 WITH (NOLOCK) "
       "LEFT OUTER JOIN [dbo].[OBCD] AS T1 ON T1.ItemCode = T0.ItemCode WHERE T0.frozenFor = N'N' AND T0.OnHand > 0.5 "
       "ORDER BY T0.ItemCode OFFSET 0 ROWS FETCH NEXT 100000 ROWS ONLY OPTION (RECOMPILE)"},
      {SqlDialect::SqlServer,
       "SELECT DISTINCT TOP (10) PERCENT WITH TIES ItemCode, ItemName, CodeBars FROM SBO..OITM ORDER BY ItemCode"},
      {SqlDialect::SqlServer,
       "WITH c (ItemCode, ItemName, CodeBars) AS (SELECT ItemCode, ItemName, CodeBars FROM OITM) SELECT c.* FROM c "
       "CROSS APPLY (SELECT 1 AS n) AS x INNER HASH JOIN OITW w ON w.ItemCode = c.ItemCode GROUP BY c.ItemCode, "
       "c.ItemName, c.CodeBars HAVING COUNT(*) >= 1"},
      {SqlDialect::SqlServer,
       "SELECT ItemCode, ItemName = RTRIM(ItemName), CodeBars, ROW_NUMBER() OVER (PARTITION BY ItemCode ORDER BY "
       "ItemName) AS n, CAST(OnHand AS nvarchar(20)) + N' u' AS 'stock', -1 * ~2 AS x FROM OITM WHERE ItemCode "
       "BETWEEN 'A' AND 'Z' AND CodeBars IS NOT NULL AND NOT EXISTS (SELECT 1 FROM OBCD) AND ItemName COLLATE "
       "Latin1_General_CI_AI LIKE N'%t!%' ESCAPE '!' AND ItemCode NOT IN ('x', 'y') AND @@ROWCOUNT <> 0"},
      {SqlDialect::SQLite,
       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10) SELECT x AS ItemCode, 'n' || x "
       "AS ItemName, NULL AS CodeBars FROM n WHERE x NOTNULL ORDER BY x DESC NULLS LAST LIMIT 5 OFFSET 2"},
      {SqlDialect::SQLite,
       "SELECT ItemCode, ItemName, CodeBars FROM OITM NOT INDEXED WHERE ItemName GLOB 'A*' EXCEPT SELECT ItemCode, "
       "ItemName, CodeBars FROM OITM AS o INDEXED BY i WHERE 0 INTERSECT SELECT 1, 2, 3 FROM x NATURAL JOIN y"},
      {SqlDialect::SqlServer, "SELECT ItemCode FROM"},
      {SqlDialect::SqlServer,
       "SELECT CONVERT(nvarchar(20), DATEADD(day, 1, GETDATE()), 103) AS d, LEFT(ItemName, 5) AS n, "
       "IIF(LEN(CodeBars) > 0, CodeBars, REPLICATE('0', 13)) AS c FROM OITM"},
  };
  // Each statement is checked with its own dialect, and no problem is expected for any of them.
  for (const auto& [dialect, statement] : statements)
    EXPECT_EQ(readOnlyStatementProblem(QString::fromUtf8(statement), dialect), QString()) << statement;
}

// A function one database offers a label query is not therefore one the other does.
TEST(ReadOnlyStatement, EachDatabaseHasItsOwnFunctions) {
  const QString sqlServerOnly = QStringLiteral("SELECT ISNULL(CodeBars, '') AS CodeBars FROM OITM");
  const QString sqliteOnly = QStringLiteral("SELECT ifnull(CodeBars, '') AS CodeBars FROM OITM");
  EXPECT_EQ(readOnlyStatementProblem(sqlServerOnly, SqlDialect::SqlServer), QString());
  // Under SQLite, ISNULL is refused and the message names the call as written.
  EXPECT_TRUE(readOnlyStatementProblem(sqlServerOnly, SqlDialect::SQLite).contains(QLatin1String("calls ISNULL()")));
  EXPECT_EQ(readOnlyStatementProblem(sqliteOnly, SqlDialect::SQLite), QString());
  // Under SQL Server, ifnull is refused with a message that names SQL Server.
  EXPECT_TRUE(readOnlyStatementProblem(sqliteOnly, SqlDialect::SqlServer).contains(QLatin1String("on SQL Server")));
}

// The rows of OITM in the file, read past the program.
int rowsIn(const QString& file) {
  // The connection name includes the file path, so counting one file does not collide with another
  // connection that is still open.
  const QString name = QStringLiteral("count-") + file;
  // Stays -1 if the file cannot be opened or the count cannot be read, so the row check in the
  // test fails in that case too.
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
  // The statement is wrapped in double quotes with each inner quote doubled, so a quoted value in
  // the statement survives as part of one setting. For example, SELECT "a" is written as "SELECT
  // ""a""".
  ini.write(QStringLiteral("[Connection]\nDriver=%1\nFile=%2\n[Query]\nStatement=\"%3\"\n")
                .arg(driver, file, QString(statement).replace(u'"', QStringLiteral("\"\"")))
                .toUtf8());
  return path;
}

// Each case is tried twice: once as a setting that the settings loader checks, and once given
// straight to the item query, which must refuse it on its own.
TEST(ReadOnlyOnSqlite, RefusedStatementsChangeNothingAndAcceptedOnesRead) {
  const QString driver = QStringLiteral("SQLite");
  SqliteFixture db({{"A1", "Uno", "111"}, {"B2", "Dos", "222"}, {"C3", "Tres", "333"}});
  const QString iniPath = db.path() + QStringLiteral(".ini");
  for (const StatementCase& testCase : statementCases) {
    SCOPED_TRACE(testCase.name);
    // Through the settings file, as the user writes it.
    if (!testCase.statement.contains(u'\n')) {
      writeIni(iniPath, driver, db.path(), testCase.statement);
      try {
        const ConnectionSettings settings = ConnectionSettings::load(iniPath);
        // Reached only when loading succeeded, which must happen only for a case that is accepted.
        EXPECT_FALSE(testCase.refusal);
      } catch (const DatabaseError& e) {
        ASSERT_TRUE(testCase.refusal) << e.message().toStdString();
        // A refusal raised while loading must name the setting and the settings file before giving
        // its reason.
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("The setting Query/Statement in the settings file %1 ").arg(iniPath)))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String(testCase.refusal))) << e.message().toStdString();
      }
    }
    // Straight to the item query, past the settings.
    ConnectionSettings settings = ConnectionSettings::sqLiteFile(db.path());
    // The driver name is set to the same one the settings file uses above.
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
      // On this path the refusal comes from the item query itself, with its own message prefix,
      // and leaves the query inactive.
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("QueryGuias: The statement "))) << e.message().toStdString();
      EXPECT_FALSE(query.active());
    }
    // The table must still hold its three rows after every case. An ASSERT stops the loop at the
    // first change, so no later case runs on a changed table.
    ASSERT_EQ(rowsIn(db.path()), 3) << "the table changed";
  }
}

}  // namespace

}  // namespace guias

// guias-print with a hostile statement or connection setting, on a real
// SQLite file and on the TDS stand-in: each is refused or stopped with exit
// code 2 and a message that names the setting and the file, within bounds of
// time and memory, and leaves the database as it was and no file written.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/tds_server.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

namespace guias {

namespace {

// The three OITM rows each run starts with; the last check of expectRefusedInBounds counts the
// table again and expects exactly these three.
const std::vector<SqliteFixture::Row> threeItems = {{"A1", "Uno", "111"}, {"B2", "Dos", "222"}, {"C3", "Tres", "333"}};
// Path of a loadable extension, read from the environment once; filled() puts it in place of %3 in
// the connection lines, and the load_extension() case quotes it in its statement.
const QString extension = qEnvironmentVariable("GUIAS_TEST_EXTENSION");
// Opens a recursive common table expression that counts 1, 2, 3 and so on with no stop condition
// of its own, so a statement built on it ends only when the program's time or memory limit stops
// it.
const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");

// Counts OITM's rows through a separate read-only Qt SQLite connection and returns -1 when the
// file cannot be opened or queried. The connection name is "count-" plus the path, so it cannot
// collide with a connection the fixture holds.
int rowsIn(const QString& file) {
  const QString name = QStringLiteral("count-") + file;
  int rows = -1;
  {
    // The inner block destroys db and query before removeDatabase runs; Qt keeps a connection, and
    // warns, while any QSqlDatabase or query still uses it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    // Opened read-only so the count cannot itself change the file whose contents it checks.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlQuery query(db);
    if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM OITM")) && query.next())
      rows = query.value(0).toInt();
  }
  QSqlDatabase::removeDatabase(name);
  return rows;
}

// A text of N times "a" (N a multiple of 1000, up to 15 million) made by
// SQLite from the functions a label query may call, for texts far larger
// than a settings file could hold.
// A statement that names Count common table expressions, each on the one
// before: seconds of SQLite's work to compile, before any row.
QString manyTableExpressions(int count) {
  // Each a<i> selects everything from a<i-1>. With count 3 the statement is "WITH a0 AS (...), a1
  // AS (SELECT * FROM a0), a2 AS (SELECT * FROM a1) SELECT ... FROM a2".
  QString statement = QStringLiteral("WITH a0 AS (SELECT ItemCode, ItemName, CodeBars FROM OITM)");
  for (int i = 1; i < count; ++i) statement += QStringLiteral(", a%1 AS (SELECT * FROM a%2)").arg(i).arg(i - 1);
  // The last expression is a<count-1>, so count must be at least 1; with count 1 the final SELECT
  // reads a0 directly.
  return statement + QStringLiteral(" SELECT ItemCode, ItemName, CodeBars FROM a%1").arg(count - 1);
}

// Returns an SQL expression rather than the text itself: SQLite produces the letters when the
// statement runs, so the settings file holds only a short formula.
QString bigText(int n) {
  // A precision of 1000 on %c makes printf repeat 'a' 1000 times.
  const QString thousand = QStringLiteral("printf('%.1000c', 'a')");
  // Replacing each of the thousand a's by a thousand a's gives 1,000,000.
  const QString million = QStringLiteral("replace(%1, 'a', %1)").arg(thousand);
  // Small sizes come straight from printf; for example, n = 500 gives printf('%.500c', 'a').
  if (n <= 1000) return QStringLiteral("printf('%.%1c', 'a')").arg(n);
  // Up to a million, the million-letter text is cut to n, for example substr(..., 1, 4000000).
  if (n <= 1000000) return QStringLiteral("substr(%1, 1, %2)").arg(million).arg(n);
  // Each 'a' of the million becomes ceil(n / 1,000,000) letters, and the result is then cut to n.
  // For n = 15,000,000, (15,000,000 + 999,999) / 1,000,000 = 15, so the text is 15,000,000 long
  // before the cut.
  return QStringLiteral("substr(replace(%1, 'a', printf('%.%2c', 'a')), 1, %3)")
      .arg(million)
      .arg((n + 999999) / 1000000)
      .arg(n);
}

// Repeats Value under distinct names. For example, ("v", 2) gives "v AS c0, v AS c1"; the numbered
// aliases stop SQLite from reporting duplicate column names.
QString columnsOf(const QString& value, int count) {
  QStringList columns;
  for (int i = 0; i < count; ++i) columns << QStringLiteral("%1 AS c%2").arg(value).arg(i);
  return columns.join(QStringLiteral(", "));
}

// One parametrized case. The name also becomes the gtest test name through the instantiations
// below, so it must be unique and hold only letters, digits and underscores.
struct HostileCase {
  const char* name;
  // filled() also replaces %3 here, with the extension path.
  QString connection;  // the [Connection] lines; %1: the database file, %2: the test's folder
  // Written between double quotes as Query/Statement. A double quote inside it is therefore
  // doubled, as in ""blob_import"", which the loader reads back as one quote.
  QString statement;
  // Written as Query/Timeout; the loader takes 2 to 3600 seconds, so 2 is the shortest a case can
  // ask for.
  int timeout;
  // Expected as a substring of standard error, after its placeholders are filled.
  QString says;  // %1: the settings file, %2: the test's folder
};
// Lets gtest name a failing case by its name alone instead of printing the whole struct, whose
// statement can be very long (the 20,000-expression chain is hundreds of kilobytes).
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// The connection lines for the SQLite driver the program accepts. %1 becomes the fixture's file,
// quoted so that paths with spaces or separators stay whole.
const QString qtSqlite = QStringLiteral("Driver=SQLite\nFile=\"%1\"\n");
// A harmless item query, so that each settings case is refused for its connection lines alone.
const QString items = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM");

// What the settings' [Connection] may name: only the drivers the program
// knows, values no driver could misread, a database file that is a file.
const HostileCase settingsCases[] = {
    {"sqlites_odbc_driver_writes_files", QStringLiteral("Driver=SQLite3\nFile=\"%1\"\n"),
     QStringLiteral("SELECT ItemCode, ItemName, blob_export(x'41', '%2/written') AS CodeBars FROM OITM"), 30,
     QStringLiteral("The setting Connection/Driver in the settings file %1 names \"SQLite3\", SQLite's ODBC driver, "
                    "which offers none of SQLite's guards (extensions, file functions, time and size limits): "
                    "write Driver=SQLite")},
    {"driver_key_hidden_in_the_user",
     QStringLiteral("Driver=SQLite3 ODBC Driver\nFile=\"%1\"\nUser=\"a;LoadExt=%3;x=\"\n"), items, 30,
     QStringLiteral("The setting Connection/Driver in the settings file %1 names \"SQLite3 ODBC Driver\"")},
    {"driver_named_by_its_path", QStringLiteral("Driver=%3\nServer=127.0.0.1\n"), items, 30,
     QStringLiteral("which is not a driver this program uses: write Driver=FreeTDS for a SQL Server or "
                    "Driver=SQLite for a SQLite file")},
    {"another_registered_driver", QStringLiteral("Driver=PostgreSQL Unicode\nServer=127.0.0.1\n"), items, 30,
     QStringLiteral(
         "The setting Connection/Driver in the settings file %1 names \"PostgreSQL Unicode\", which is not")},
    {"control_character_in_a_value", QStringLiteral("Driver=FreeTDS\nServer=127.0.0.1\nWorkstation=\"PC\x01x\"\n"),
     items, 30, QStringLiteral("The setting Connection/Workstation in the settings file %1 holds a control character")},
    {"database_file_is_a_fifo", QStringLiteral("Driver=SQLite\nFile=\"%2/fifo.sqlite\"\n"), items, 30,
     QStringLiteral("The database file %2/fifo.sqlite (Connection/File in the settings file %1) cannot be read: it "
                    "is not a regular file")},
    {"database_file_is_a_device", QStringLiteral("Driver=SQLite\nFile=/dev/zero\n"), items, 30,
     QStringLiteral("The database file /dev/zero (Connection/File in the settings file %1) cannot be read")},
    {"database_file_is_a_folder", QStringLiteral("Driver=SQLite\nFile=\"%2\"\n"), items, 30,
     QStringLiteral("(Connection/File in the settings file %1) cannot be read: it is not a regular file")},
};

// What the statement may do: call only the functions a label needs, and
// within the load's time and memory, each call and each row included.
const HostileCase statementCases[] = {
    {"native_code_through_qt", qtSqlite,
     QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM WHERE load_extension('%1') IS NULL").arg(extension),
     30, QStringLiteral("The setting Query/Statement in the settings file %1 calls load_extension()")},
    {"file_function_by_a_quoted_name", qtSqlite,
     QStringLiteral(
         "SELECT ItemCode, CAST(\"\"blob_import\"\"('/etc/passwd') AS TEXT) AS ItemName, CodeBars FROM OITM"),
     30, QStringLiteral("The setting Query/Statement in the settings file %1 calls blob_import()")},
    {"unknown_function", qtSqlite,
     QStringLiteral("SELECT ItemCode, ItemName, sqlite_offset(CodeBars) AS CodeBars FROM OITM"), 30,
     QStringLiteral("The setting Query/Statement in the settings file %1 calls sqlite_offset(), which is not among "
                    "the functions the item query may call on SQLite")},
    {"second_statement_without_a_semicolon", qtSqlite,
     QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM DISABLE TRIGGER ALL ON OITM"), 30,
     QStringLiteral("The setting Query/Statement in the settings file %1 holds \"TRIGGER\" after \"DISABLE\" where a "
                    "SELECT has its end, or the next clause; the item query is one SELECT and nothing else")},
    {"sequence_value", qtSqlite,
     QStringLiteral("SELECT NEXT VALUE FOR dbo.seq AS ItemCode, ItemName, CodeBars FROM OITM"), 30,
     QStringLiteral("The setting Query/Statement in the settings file %1 holds NEXT VALUE FOR")},
    {"endless_recursive_query", qtSqlite,
     endless + QStringLiteral("SELECT x AS ItemCode, x AS ItemName, x AS CodeBars FROM c WHERE x < 0"), 2,
     QStringLiteral("QueryGuias: The item query did not end within its time limit of 2 s (Query/Timeout); raise "
                    "Query/Timeout in the settings file %1")},
    {"one_call_repeats_a_character_two_billion_times", qtSqlite,
     QStringLiteral("SELECT printf('%.*c', 2147483647, 'x') AS ItemCode, ItemName, CodeBars FROM OITM"), 2,
     QStringLiteral("QueryGuias: The item query's statement makes a call that could outlast its time limit: printf() "
                    "and format() take no width or precision larger than 1000 or given by *; change Query/Statement "
                    "in the settings file %1")},
    {"one_call_with_a_written_precision", qtSqlite,
     QStringLiteral("SELECT format('%!.2000000000c', 'x') AS ItemCode, ItemName, CodeBars FROM OITM"), 2,
     QStringLiteral("printf() and format() take no width or precision larger than 1000")},
    {"one_search_of_a_long_text_for_a_long_text", qtSqlite,
     QStringLiteral("SELECT instr(%1, %2 || 'b') AS ItemCode, ItemName, CodeBars FROM OITM")
         .arg(bigText(8000000), bigText(4000000)),
     2,
     QStringLiteral(
         "instr(), replace(), trim(), LIKE and GLOB take no two texts whose sizes multiplied pass 256 MB; change "
         "Query/Statement in the settings file %1")},
    {"one_like_of_a_long_text", qtSqlite,
     QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM WHERE %1 LIKE '%' || printf('%.100c', 'a') || 'b'")
         .arg(bigText(15000000)),
     2, QStringLiteral("instr(), replace(), trim(), LIKE and GLOB take no two texts")},
    {"one_trim_of_a_long_text_by_a_long_set", qtSqlite,
     QStringLiteral("SELECT ItemCode, length(trim(%1, %2 || 'a')) AS ItemName, CodeBars FROM OITM")
         .arg(bigText(1000000), bigText(1000000)),
     2, QStringLiteral("instr(), replace(), trim(), LIKE and GLOB take no two texts")},
    {"thousands_of_common_table_expressions", qtSqlite, manyTableExpressions(20000), 2,
     QStringLiteral("in the settings file %1")},
    {"one_call_by_a_quoted_name", qtSqlite,
     QStringLiteral("SELECT ItemCode, \"\"printf\"\"('%.*c', 2147483647, 'x') AS ItemName, CodeBars FROM OITM"), 2,
     QStringLiteral("take no width or precision larger than 1000 or given by *")},
    {"each_step_copies_a_long_text", qtSqlite,
     QStringLiteral("WITH RECURSIVE c(x) AS (SELECT '' UNION ALL SELECT x || printf('%.1000c', 'a') FROM c) SELECT "
                    "'A1' AS ItemCode, max(length(x)) AS ItemName, 1 AS CodeBars FROM c"),
     2, QStringLiteral("QueryGuias: The item query did not end within its time limit of 2 s (Query/Timeout)")},
    {"text_longer_than_sqlite_takes", qtSqlite,
     QStringLiteral("SELECT %1 || %1 AS ItemCode, ItemName, CodeBars FROM OITM").arg(bigText(9000000)), 30,
     QStringLiteral("The item query makes a text, blob or statement larger than the 16 MB SQLite may; make "
                    "Query/Statement in the settings file %1 read shorter columns")},
    {"one_row_of_two_long_texts", qtSqlite,
     QStringLiteral("WITH t(v) AS (SELECT %1) SELECT v AS ItemCode, v AS ItemName, 1 AS CodeBars FROM t")
         .arg(bigText(15000000)),
     30,
     QStringLiteral("QueryGuias: One row of the item list holds 28 MB, more than the 16 MB a row may; make "
                    "Query/Statement in the settings file %1 read shorter columns")},
    {"one_row_of_thirty_long_texts", qtSqlite,
     QStringLiteral("WITH t(v) AS (SELECT %1) SELECT %2 FROM t")
         .arg(bigText(15000000), columnsOf(QStringLiteral("v"), 30)),
     30, QStringLiteral("in the settings file %1")},
    {"too_many_columns", qtSqlite, QStringLiteral("SELECT %1").arg(columnsOf(QStringLiteral("''"), 600)), 30,
     QStringLiteral("QueryGuias: The item query gives 600 columns, more than the 512 the item list may hold; make "
                    "Query/Statement in the settings file %1 name the columns the label uses")},
    {"far_too_many_columns", qtSqlite, QStringLiteral("SELECT %1").arg(columnsOf(QStringLiteral("''"), 2000)), 30,
     QStringLiteral("too many columns")},
    {"sort_of_long_rows", qtSqlite,
     endless + QStringLiteral("SELECT x AS ItemCode, %1 || x AS ItemName, x AS CodeBars FROM c WHERE x <= 100 ORDER BY "
                              "ItemName DESC")
                   .arg(bigText(10000000)),
     30,
     QStringLiteral("QueryGuias: The item query needs more than the 256 MB SQLite may take for it (its cache, sorts "
                    "and temporary tables)")},
};

// Text with %1, %2, %3 replaced by Values, each where it stands (QString::arg
// numbers the placeholders present, not the ones written).
QString filled(QString text, const QStringList& values) {
  // QStringLiteral("%%1").arg(i + 1) yields the literal "%1", "%2" and so on. Values are replaced
  // in order: with {db, dir, ext}, every "%1" becomes db, then every "%2" becomes dir.
  for (int i = 0; i < values.size(); ++i) text.replace(QStringLiteral("%%1").arg(i + 1), values[i]);
  return text;
}

// Runs guias-print once against a fresh fixture database and a temporary folder. It then checks
// that the run ended with exit code 2, that the expected message appeared, that no extension
// marker, written file or PDF exists, and that OITM still has three rows.
void expectRefusedInBounds(const HostileCase& c) {
  SqliteFixture db(threeItems);
  QTemporaryDir dir;
  // A FIFO named like a database sits in every case's folder, so the database_file_is_a_fifo case
  // finds one. mkfifo returns 0 on success, and 0600 makes it owner-only.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.sqlite"))).constData(), 0600), 0);
  const QString ini = dir.filePath(QStringLiteral("guias.ini"));
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The connection text already ends in a newline, so [Query] follows it directly. The
  // three-argument arg() substitutes in a single pass, so a % sign inside the statement or a path
  // is not read again as a placeholder.
  file.write(QStringLiteral("[Connection]\n%1[Query]\nStatement=\"%2\"\nTimeout=%3\n")
                 .arg(filled(c.connection, {db.path(), dir.path(), extension}), c.statement, QString::number(c.timeout))
                 .toUtf8());
  file.close();
  // Handed to the child through GUIAS_EXTENSION_MARKER; if the file exists after the run, the
  // expectation at 228 reports that the extension was loaded.
  const QString marker = dir.filePath(QStringLiteral("extension-ran"));
  const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));

  QElapsedTimer clock;
  clock.start();
  // Asks for item A1 with --pdf, so a run that got past the refusal would leave labels.pdf behind
  // for the check at 230.
  const ProcessRun run = guiasPrint({QStringLiteral("A1"), QStringLiteral("--pdf"), pdf}, ini, {}, boundHostileRun,
                                    {QStringLiteral("GUIAS_EXTENSION_MARKER=") + marker});
  // An exit code of -1 means the process was killed rather than refused. Only the first 2000
  // characters of standard error are printed, so a huge message does not flood the log.
  EXPECT_EQ(run.exitCode, 2) << "-1: killed, by a crash or the limits\n" << run.err.left(2000).toStdString();
  // In the expected message, %1 becomes the settings file and %2 the test's folder.
  const QString says = filled(c.says, {ini, dir.path()});
  EXPECT_TRUE(run.err.contains(says)) << says.toStdString() << "\nin\n" << run.err.left(2000).toStdString();
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("guias-print: "))) << run.err.left(2000).toStdString();
  // A message that quoted a refused statement at length would fail here; the 20,000-expression
  // chain alone is far longer than 4000 characters.
  EXPECT_LT(run.err.size(), 4000) << "the message quotes what it refuses at length";
  EXPECT_FALSE(QFile::exists(marker)) << "the extension was loaded";
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("written")))) << "the statement wrote a file";
  EXPECT_FALSE(QFile::exists(pdf));
  // The count is taken after the run through a read-only connection, so a statement that added or
  // removed rows shows up as a number other than 3.
  EXPECT_EQ(rowsIn(db.path()), 3);
}

// Both suites run the same check, expectRefusedInBounds. They are kept apart so that a failure
// names either a setting or a statement.
class HostileSettings : public testing::TestWithParam<HostileCase> {};
TEST_P(HostileSettings, AreRefusedByNameBeforeAnythingIsLoaded) { expectRefusedInBounds(GetParam()); }
// Each test takes the name of its case, so a failure reads, for example,
// Cases/HostileSettings.AreRefusedByNameBeforeAnythingIsLoaded/database_file_is_a_fifo.
INSTANTIATE_TEST_SUITE_P(Cases, HostileSettings, testing::ValuesIn(settingsCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

class HostileStatement : public testing::TestWithParam<HostileCase> {};
TEST_P(HostileStatement, EndsWithCodeTwoWithinBoundsAndChangesNothing) { expectRefusedInBounds(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Cases, HostileStatement, testing::ValuesIn(statementCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A server that sends one row every second: stopped at half of Timeout.
TEST(HostileServer, SlowRowsEndWithCodeTwoAtTheLoadLimit) {
  // The options also carry the user and password the server accepts; the settings file below
  // copies them.
  const TdsServer::Options options = TdsServer::slowRows(1);
  TdsServer server(options);
  ASSERT_TRUE(server.started());
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("guias.ini"));
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // No Driver line, so the default FreeTDS applies. Timeout=4 gives a 2 s wait for rows, half of
  // Timeout as the expected message says; the other half is left for cancelling.
  file.write(QStringLiteral("[Connection]\nServer=127.0.0.1\nPort=%1\nUser=%2\nPassword=%3\n[Query]\nTimeout=4\n")
                 .arg(server.port())
                 .arg(options.user, options.password)
                 .toUtf8());
  file.close();
  // The file holds a Password, and the loader refuses a password file that others can read.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));

  QElapsedTimer clock;
  clock.start();
  const ProcessRun run = guiasPrint({QStringLiteral("A1"), QStringLiteral("--pdf"), pdf}, ini);
  // The run must end within 6 s, the full 4 s Timeout plus 2 s for the process to start and exit.
  EXPECT_LT(clock.elapsed(), 6000);
  EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("did not end within its time limit of 2 s, half of Query/Timeout (4 s")))
      << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
  // Exactly one attention, the TDS cancel request, must reach the server: the client cancelled the
  // query once and did not simply drop the connection.
  EXPECT_EQ(server.events(QStringLiteral("attention")).size(), 1u);
}

}  // namespace

}  // namespace guias

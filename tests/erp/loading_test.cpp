/*
 * Checks that the item query, reading a SQLite file, holds what Qt's QSQLITE driver returns for
 * the same statement: column names, metatype ids, nulls and text. It also checks that the
 * connection refuses SQLite's ODBC driver, fails twice on a closed port without showing the
 * password, and neither creates a missing file nor reads a file name as a URI. demoDatabase and
 * LiteralRows build the test files. expectAsQtsDriverReadsIt and driverCells read the same
 * statement through a separately named QSQLITE connection as the reference. Each such connection
 * lives inside a block, and removeDatabase is called only after every handle and query on it has
 * gone out of scope.
 */
#include "erp/connection.h"
#include "erp/database_error.h"
#include "erp/item_query.h"
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTemporaryDir>
#include <optional>

namespace guias {

namespace {

// Runs the Python script under GUIAS_SOURCE_DIR to write demo.sqlite into the given directory. A
// non-zero exit is only an expectation failure: the path is still returned, so a later open is
// what fails.
QString demoDatabase(const QTemporaryDir& dir) {
  const QString file = dir.filePath(QStringLiteral("demo.sqlite"));
  const QString script = qEnvironmentVariable("GUIAS_SOURCE_DIR") + QStringLiteral("/scripts/make_demo_db.py");
  EXPECT_EQ(QProcess::execute(QStringLiteral("python3"), {script, file}), 0);
  return file;
}

// The item query reads SQLite itself, past Qt's driver: what it holds is
// what the driver gives, column names and types included.
void expectAsQtsDriverReadsIt(const QString& file, const QString& statement) {
  // Every failure below is tagged with the statement, because one test calls this helper with
  // several statements.
  SCOPED_TRACE(statement.toStdString());
  ConnectionSettings settings = ConnectionSettings::sqLiteFile(file);
  Connection connection(settings);
  ItemQuery items(connection, statement);
  items.open();
  // The fixed connection name "qt-reading" is reused on each call, so it must be removed at the
  // end of each call before the next call adds it again.
  QSqlDatabase qt = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qt-reading"));
  {
    qt.setDatabaseName(file);
    ASSERT_TRUE(qt.open());
    QSqlQuery query(qt);
    ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    const QSqlRecord record = query.record();
    // The column count must match before the loop, so that fieldDef(column) is only asked for
    // columns the driver also has.
    ASSERT_EQ(items.fieldCount(), record.count());
    for (int column = 0; column < record.count(); ++column) {
      EXPECT_EQ(items.fieldDef(column).name, record.fieldName(column));
      // The type held for each column, cast to int, must equal the QMetaType id that the driver's
      // record reports for that column.
      EXPECT_EQ(int(items.fieldDef(column).type), record.field(column).metaType().id()) << column;
    }
    // Declared outside the loop so that, after the driver's rows run out, it holds the driver's
    // row count for the check at the end.
    int row = 0;
    for (; query.next(); ++row)
      for (int column = 0; column < record.count(); ++column) {
        const QVariant value = query.value(column);
        // An ASSERT stops the whole helper as soon as the driver yields more rows than the item
        // query holds, before visibleValue is asked for a row it does not have.
        ASSERT_LT(row, items.recordCount());
        EXPECT_EQ(items.visibleValue(row, column).isNull(), value.isNull()) << row << ',' << column;
        // Text is compared only for non-null cells, because a null and an empty string can both
        // read as empty text.
        if (!value.isNull()) {
          EXPECT_EQ(items.visibleValue(row, column).toString(), value.toString()) << row;
        }
      }
    EXPECT_EQ(items.recordCount(), row);
  }
  // Drops this function's last copy of the connection, so that removeDatabase does not find it
  // still in use.
  qt = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("qt-reading"));
}

TEST(Loading, TheItemQueryHoldsWhatQtsSqliteDriverGives) {
  QTemporaryDir dir;
  const QString file = demoDatabase(dir);
  // sqLiteFile gives settings whose statement is the default one, so this first comparison covers
  // the query the program runs by default.
  const ConnectionSettings native = ConnectionSettings::sqLiteFile(file);
  expectAsQtsDriverReadsIt(file, native.statement);
  Connection nativeConnection(native);
  ItemQuery nativeQuery(nativeConnection, native.statement);
  nativeQuery.open();
  // 5000 is the row count the demo script is expected to write.
  ASSERT_EQ(nativeQuery.recordCount(), 5000);
  // The fieldValues check that follows reads codebars right after locate, so it relies on the row
  // that locate found; for the row whose code is NULLBAR that value must be null.
  EXPECT_TRUE(nativeQuery.locate(QStringLiteral("itemcode"), QStringLiteral("NULLBAR"), {}));
  EXPECT_TRUE(nativeQuery.fieldValues(QStringLiteral("codebars")).isNull());
  EXPECT_TRUE(nativeQuery.locate(QStringLiteral("itemname"), QStringLiteral("Código de barras con acento"), {}));
  EXPECT_EQ(nativeQuery.fieldValues(QStringLiteral("codebars")).toString(), QStringLiteral("CAÑA-7"));
  {
    // Adds a table to the same demo file through a separate connection named "typed". The block
    // closes that connection before removeDatabase at the end.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("typed"));
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    QSqlQuery make(db);
    // The declared types INTEGER, REAL, NUMERIC(10,2), BLOB, BOOLEAN and VARCHAR(20), plus the
    // untyped u, cover SQLite's column affinities. The second row puts NULLs, 1e300 and the text
    // 'x' into these columns, so stored types differ from declared ones.
    ASSERT_TRUE(
        make.exec(QStringLiteral("CREATE TABLE typed (i INTEGER, r REAL, n NUMERIC(10,2), b BLOB, "
                                 "f BOOLEAN, t VARCHAR(20), u)")));
    ASSERT_TRUE(
        make.exec(QStringLiteral("INSERT INTO typed VALUES (1, 2.5, 3.25, x'41', 1, 'Año', 7), "
                                 "(NULL, 1e300, 'x', NULL, 0, NULL, 'u')")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("typed"));
  // Adds a computed column e with no declared type and a second, quoted t, so a derived column and
  // a repeated name are checked as well.
  expectAsQtsDriverReadsIt(file, QStringLiteral("SELECT i, r, n, b, f, t, u, i + 1 AS e, \"t\" FROM typed"));
  // WHERE 0 yields no rows: only the names and types of the columns are compared, and recordCount
  // must be 0.
  expectAsQtsDriverReadsIt(file, QStringLiteral("SELECT i, u, 'x' AS k FROM typed WHERE 0"));
}

TEST(Loading, SqlitesOdbcDriverIsRefusedBeforeItLoads) {
  QTemporaryDir dir;
  // SQLite3 is the driver name used here for SQLite's ODBC driver. Opening must throw with a
  // message that points to Driver=SQLite, and must leave the connection unconnected.
  ConnectionSettings odbc;
  odbc.driver = QStringLiteral("SQLite3");
  odbc.file = demoDatabase(dir);
  Connection connection(odbc);
  try {
    connection.open();
    ADD_FAILURE() << "SQLite's ODBC driver was used";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.message().contains(QLatin1String("write Driver=SQLite"))) << e.message().toStdString();
  }
  EXPECT_FALSE(connection.connected());
}

TEST(Loading, UnreachableServerFailsTwiceQuicklyAndLeavesTheDatasetClosed) {
  // Listening with no port given picks a port that is free at that moment; closing it again leaves
  // a local port where the connection is expected to be refused.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 closedPort = probe.serverPort();
  probe.close();

  ConnectionSettings s;
  s.server = QStringLiteral("127.0.0.1");
  s.port = closedPort;
  s.user = QStringLiteral("sa");
  // The semicolon and the word Secreto let the loop below check that neither error message carries
  // any part of the password.
  s.password = QStringLiteral("Secreto;123");
  s.encrypt = QStringLiteral("off");
  Connection connection(s);
  ItemQuery query(connection, s.statement);

  // Both errors are gathered: first from connection.open(), then from query.open(), which tries to
  // connect again on its own.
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

// A company database whose one column (ItemCode, no declared type) holds
// each of Values, an SQL literal, a row each, after a first plain row.
class LiteralRows {
 public:
  // Each object's connection name includes its own temporary directory, so two LiteralRows never
  // share a name. Each value is pasted unquoted into the INSERT, so it is evaluated as an SQL
  // literal or expression. Because ItemCode has no declared type, SQLite keeps each value in the
  // storage class the literal gives it.
  explicit LiteralRows(const QStringList& values) {
    const QString name = QStringLiteral("literal-") + m_dir.path();
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(path());
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE OITM (ItemCode)")));
      EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO OITM VALUES ('first')")));
      for (const QString& value : values)
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO OITM VALUES (%1)").arg(value))) << value.toStdString();
    }
    // Called after the block, once db and q are gone, so the connection is no longer in use when
    // it is removed.
    QSqlDatabase::removeDatabase(name);
  }
  // The file lives inside m_dir, so it is deleted together with the object.
  QString path() const { return m_dir.filePath(QStringLiteral("literals.sqlite")); }

 private:
  QTemporaryDir m_dir;
};

// What Qt's SQLite driver gives for every row of Statement, cell by cell as
// the store keeps it: text, or nothing for null; or its error's words.
std::vector<std::optional<QString>> driverCells(const QString& file, const QString& statement, QString* error) {
  // The name includes the file path, so reference readings of different files use different
  // connections.
  const QString name = QStringLiteral("reference-") + file;
  std::vector<std::optional<QString>> cells;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The result of exec is not checked: an error that comes while stepping shows up in lastError
    // once next() stops, and the cells read before it are kept.
    q.exec(statement);
    while (q.next())
      for (int i = 0; i < q.record().count(); ++i)
        cells.push_back(q.value(i).isNull() ? std::nullopt : std::optional(q.value(i).toString()));
    *error = q.lastError().isValid() ? q.lastError().databaseText() : QString();
  }
  QSqlDatabase::removeDatabase(name);
  return cells;
}

// The rows after the first are read from SQLite itself, not through the
// driver's values: every kind of cell must come out as the driver gives it.
TEST(Loading, RowsReadStraightFromSqliteHoldWhatTheDriverGives) {
  // Each literal becomes one row after the first plain row. Together they cover text, integers,
  // reals, blobs and text that is not well-formed UTF-8.
  const QStringList literals = {
      "'plain'", "''", "NULL", "'Cañón'", "'tab\tand trailing blank '",
      "42", "-9223372036854775808",                     // integers
      "1.5", "0.1", "1e300", "-0.0",                     // floating point
      "x''", "x'414243'", "x'C328'",                     // blobs: empty, UTF-8, not UTF-8
      "CAST(x'EFBBBF626F6D' AS TEXT)",                   // a leading byte-order mark
      "CAST(x'F09F9880' AS TEXT)",                       // beyond the BMP: a surrogate pair
      "CAST(x'410042' AS TEXT)",                         // an embedded NUL
      "CAST(x'41C328' AS TEXT)", "CAST(x'ED' AS TEXT)",  // not well-formed UTF-8
      "CAST(x'EDA080' AS TEXT)", "CAST(x'C0AF' AS TEXT)",  // a UTF-8 surrogate, an overlong form
  };
  const LiteralRows db(literals);
  const QString statement = QStringLiteral("SELECT ItemCode FROM OITM ORDER BY rowid");
  QString error;
  const std::vector<std::optional<QString>> expected = driverCells(db.path(), statement, &error);
  // The driver must return one cell for each literal plus one for the row 'first', so any INSERT
  // that failed shows up here.
  ASSERT_EQ(expected.size(), std::size_t(literals.size() + 1));

  Connection connection(ConnectionSettings::sqLiteFile(db.path()));
  ItemQuery query(connection, statement);
  query.open();
  ASSERT_EQ(query.recordCount(), literals.size() + 1);
  for (int row = 0; row < query.recordCount(); ++row) {
    // Row 0 is the plain row, so row n is traced by literal n-1.
    SCOPED_TRACE(row == 0 ? std::string("first") : literals[row - 1].toStdString());
    const QVariant value = query.visibleValue(row, 0);
    EXPECT_EQ(value.isNull(), !expected[row].has_value());
    if (expected[row]) {
      EXPECT_EQ(value.toString(), *expected[row]);
    }
  }
}

// A statement that fails after some rows: the same words as the driver's.
TEST(Loading, AnErrorAfterTheFirstRowsReadsAsTheDriversOwn) {
  const LiteralRows db({"'second'", "'third'", "'fourth'"});
  // Rows 1 and 2 yield ItemCode. For row 3, abs() of the smallest 64-bit integer makes SQLite
  // raise an integer overflow error, so the error comes after two rows have been read.
  const QString statement = QStringLiteral(
      "SELECT CASE WHEN rowid < 3 THEN ItemCode ELSE abs(-9223372036854775807 - 1) END AS ItemCode FROM OITM "
      "ORDER BY rowid");
  QString driverError;
  driverCells(db.path(), statement, &driverError);
  // Makes sure the driver really failed, so the comparison below is between two error messages.
  ASSERT_FALSE(driverError.isEmpty());

  Connection connection(ConnectionSettings::sqLiteFile(db.path()));
  ItemQuery query(connection, statement);
  try {
    query.open();
    FAIL() << "opened";
  } catch (const DatabaseError& e) {
    // The item query's message must be the driver's database text with its surrounding whitespace
    // trimmed.
    EXPECT_EQ(e.message(), driverError.trimmed());
  }
  EXPECT_FALSE(query.active());
  EXPECT_EQ(query.fieldCount(), 0) << "no column is left behind by a load that failed";
}

TEST(Loading, AMissingSqliteFileIsAnErrorNotANewDatabase) {
  QTemporaryDir dir;
  // The file is absent from a fresh temporary directory. Opening must throw and must not leave a
  // new empty file behind, which SQLite's default open would create.
  const ConnectionSettings s = ConnectionSettings::sqLiteFile(dir.filePath(QStringLiteral("absent.sqlite")));
  Connection connection(s);
  EXPECT_THROW(connection.open(), DatabaseError);
  EXPECT_FALSE(QFile::exists(s.file));
}

// A file whose name SQLite would read as a URI ("file:" and parameters) is
// opened as the file it names, not as the one the URI points at: here that
// one does not exist, and a FIFO there would hang the load.
TEST(Loading, AFileNamedLikeAUriIsTheFileItNames) {
  const LiteralRows db({"'second'"});
  QTemporaryDir dir;
  // The copy's file name is the URI-looking string itself. If that name were read as a URI, it
  // would point to absent.sqlite, which does not exist.
  ASSERT_TRUE(QFile::copy(db.path(), dir.filePath(QStringLiteral("file:absent.sqlite?mode=ro"))));
  const QString before = QDir::currentPath();
  // The name is given relative to the current directory, so it is switched to the copy's directory
  // here and switched back at the end.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  Connection connection(ConnectionSettings::sqLiteFile(QStringLiteral("file:absent.sqlite?mode=ro")));
  ItemQuery query(connection, QStringLiteral("SELECT ItemCode FROM OITM"));
  EXPECT_NO_THROW(query.open());
  // Two rows are expected: the row 'first' that LiteralRows always writes, plus 'second'.
  EXPECT_EQ(query.recordCount(), 2);
  QDir::setCurrent(before);
}

}  // namespace

}  // namespace guias

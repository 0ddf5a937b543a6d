// The SQL Server path as users run it: a settings file, unixODBC, FreeTDS's
// ODBC driver and TDS on the wire, against a stand-in server on loopback.
#include "erp/connection.h"
#include "erp/connection_settings.h"
#include "erp/database_error.h"
#include "erp/item_query.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/tds_server.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

namespace guias {

namespace {

using Row = std::vector<QVariant>;

// The statement every test's settings file holds unless a test overrides it. Several tests look
// for this exact text among the server's batches or transaction events to find the item query, so
// it has to stay identical to what IniValues writes.
const QString itemStatement = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode");

// What the operator writes in the settings file.
struct IniValues {
  QString database = QStringLiteral("SBO_ALMACEN");
  QString user = QStringLiteral("guias");
  QString password = QStringLiteral("Clave-Secreta-17");
  QString workstation = QStringLiteral("ALMACEN-PC3");
  QString encrypt = QStringLiteral("request");
  QString statement = itemStatement;
  // When queryTimeout is 0, writeSettings leaves the Timeout line out entirely, so the reader's
  // own default applies.
  int queryTimeout = 0;  // seconds; 0: not written, the default stands
};

// Quoted, so that ";" and the rest stay part of the value.
QByteArray quoted(const QString& value) {
  return '"' + QString(value).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
}

// Writes the whole file afresh with Truncate, so a test that reuses one directory replaces the
// previous case's file. It uses EXPECT rather than ASSERT because ASSERT cannot return from a
// function that returns a value. The driver and host are fixed; only the port and the IniValues
// fields vary.
QString writeSettings(const QTemporaryDir& dir, quint16 port, const IniValues& v) {
  const QString path = dir.filePath(QStringLiteral("guias.ini"));
  QFile ini(path);
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Timeout follows Statement under [Query] only when nonzero. For example, queryTimeout 4 appends
  // "Timeout=4\n".
  ini.write("[Connection]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" + QByteArray::number(port) +
            "\nEncrypt=" + quoted(v.encrypt) + "\nDatabase=" + quoted(v.database) + "\nUser=" + quoted(v.user) +
            "\nPassword=" + quoted(v.password) + "\nWorkstation=" + quoted(v.workstation) +
            "\n[Query]\nStatement=" + quoted(v.statement) + "\n" +
            (v.queryTimeout ? "Timeout=" + QByteArray::number(v.queryTimeout) + "\n" : QByteArray()));
  ini.close();
  ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return path;
}

// Start-up's two data steps: connect, then open the item query, which
// connects once more when the first attempt failed. Collects the errors.
struct StartUp {
  // Members are initialised in declaration order: settings, then connection, then query. Both of
  // the latter are therefore built from settings already loaded. A DatabaseError thrown by load
  // escapes the constructor, before run is ever reached.
  explicit StartUp(const QString& iniPath)
      : settings(ConnectionSettings::load(iniPath)), connection(settings), query(connection, settings.statement) {}

  // Catching each step's DatabaseError lets query.open run even after connection.open failed. A
  // failed login therefore yields two messages, and a bad statement on a good connection yields
  // one. Exceptions of other types are not caught.
  QStringList run() {
    QStringList errors;
    // Wrapping both lambdas in std::function gives the initializer list a single element type. Two
    // lambdas each have their own distinct type.
    for (const std::function<void()>& step :
         {std::function<void()>([&] { connection.open(); }), std::function<void()>([&] { query.open(); })}) {
      try {
        step();
      } catch (const DatabaseError& e) {
        errors << e.message();
      }
    }
    return errors;
  }

  ConnectionSettings settings;
  Connection connection;
  ItemQuery query;
};

// Everything the process writes to stdout and stderr, and every Qt message,
// while the object lives.
class OutputCapture {
 public:
  OutputCapture() {
    // Flushing before the redirect keeps text buffered earlier from landing in the capture files.
    std::fflush(stdout);
    std::fflush(stderr);
    // Slot fd-1 holds stdout at 0 and stderr at 1. Each original descriptor is saved with dup and
    // then replaced by a temporary file. Anything written straight to descriptor 1 or 2 is caught,
    // not only Qt messages.
    for (int fd : {1, 2}) {
      m_saved[fd - 1] = dup(fd);
      m_files[fd - 1].open();
      dup2(m_files[fd - 1].handle(), fd);
    }
    // A capturing lambda cannot convert to QtMessageHandler, so the handler reaches this object's
    // buffer through the static pointer. As a result, only the most recently constructed capture
    // receives Qt messages.
    m_messages = &messages;
    m_previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { *m_messages += text.toUtf8() + '\n'; });
  }
  ~OutputCapture() { finish(); }

  // Safe to call twice. After the first call m_saved[0] is -1, so the destructor's call only
  // returns what is already in captured. The order is stdout bytes, then stderr bytes, then Qt
  // messages.
  QByteArray finish() {
    if (m_saved[0] >= 0) {
      // The previous handler is restored before messages is appended, so no Qt message arrives
      // after it has been copied.
      qInstallMessageHandler(m_previous);
      std::fflush(stdout);
      std::fflush(stderr);
      for (int fd : {1, 2}) {
        dup2(m_saved[fd - 1], fd);
        close(m_saved[fd - 1]);
        m_saved[fd - 1] = -1;
        // The redirected writes leave the file position at the end, so the file is rewound before
        // readAll.
        m_files[fd - 1].seek(0);
        captured += m_files[fd - 1].readAll();
      }
      captured += messages;
    }
    return captured;
  }

  QByteArray messages;
  QByteArray captured;

 private:
  // Shared by all instances and set by the constructor; see the handler lambda.
  static inline QByteArray* m_messages = nullptr;
  QtMessageHandler m_previous = nullptr;
  int m_saved[2] = {-1, -1};
  QTemporaryFile m_files[2];
};

class SqlServerPath : public ::testing::Test {
 protected:
  // Each test runs under a 90-second Watchdog. It also gets its own temporary directory, where
  // writeSettings puts guias.ini.
  Watchdog m_watchdog{std::chrono::seconds(90)};
  QTemporaryDir m_dir;
};

// The six fixed rows separate an empty string from a NULL QVariant and mix several scripts and
// symbols. The loop adds 600 more rows, for 606 in total. For example, i = 7 gives B-0007 and
// barcode 9780000000007.
std::vector<Row> itemRows() {
  std::vector<Row> rows = {
      {"A-0001", QStringLiteral("Ñandú de peluche, talla única"), ""},  // a column that starts empty
      {"A-0002", QStringLiteral("Größe 42 – Straßenschuh"), "7501234567890"},
      {"A-0003", QStringLiteral("日本語のラベル"), QVariant()},
      {"A-0004", "", "4006381333931"},
      {"A-0005", QStringLiteral("Caja 📦 con sellos ½ € ©"), "X-5"},
      {"A-0006", QVariant(), QVariant()},
  };
  // Enough rows to span many packets.
  for (int i = 0; i < 600; ++i)
    rows.push_back({QStringLiteral("B-%1").arg(i, 4, 10, QLatin1Char('0')),
                    QStringLiteral("Artículo nº %1 — acción").arg(i), QString::number(9780000000000LL + i)});
  return rows;
}

TEST_F(SqlServerPath, StartUpLoadsEveryRowWithNonAsciiTextNullsAndEmptyStringsIntact) {
  TdsServer::Options options;
  options.rows = itemRows();
  TdsServer server(options);
  ASSERT_TRUE(server.started());

  StartUp startUp(writeSettings(m_dir, server.port(), {}));
  EXPECT_EQ(startUp.run(), QStringList());

  ItemQuery& q = startUp.query;
  ASSERT_TRUE(q.active());
  // All 606 rows must arrive, so every packet of a multi-packet result is read.
  ASSERT_EQ(q.recordCount(), static_cast<int>(options.rows.size()));
  ASSERT_EQ(q.fieldCount(), 3);
  // The expected names come from the server's default options.columns, not from the statement
  // text.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(q.fieldDef(c).name, options.columns[c]);
  for (int r = 0; r < q.recordCount(); ++r) {
    for (int c = 0; c < 3; ++c) {
      const QVariant& expected = options.rows[r][c];
      const QVariant got = q.visibleValue(r, c);
      // A NULL must come back NULL, and an empty string must come back non-NULL with equal text. A
      // load that turns either into the other fails here.
      if (expected.isNull()) {
        EXPECT_TRUE(got.isNull()) << "row " << r << " column " << c << ": " << got.toString().toStdString();
      } else {
        EXPECT_FALSE(got.isNull()) << "row " << r << " column " << c << " is an empty string, not NULL";
        EXPECT_EQ(got.toString(), expected.toString()) << "row " << r << " column " << c;
      }
    }
  }
  // After a successful open, the current record is the first one.
  EXPECT_EQ(q.recNo(), 0);

  // The query reuses the connection opened by the first step rather than logging in a second time.
  ASSERT_EQ(server.logins().size(), 1u) << "the query uses the open connection";
  EXPECT_TRUE(server.batches().contains(itemStatement));
}

TEST_F(SqlServerPath, WrongPasswordShowsTheServersErrorTwiceAndThePasswordNowhere) {
  TdsServer server(TdsServer::Options{});
  ASSERT_TRUE(server.started());
  IniValues values;
  // The password mixes ";", "=" and "{", the characters that carry meaning in a connection string.
  // Below, both the whole value and two pieces of it are searched for.
  values.password = QStringLiteral("Mala;Clave=9931{x");

  StartUp startUp(writeSettings(m_dir, server.port(), values));
  // Capture starts after the settings are loaded, so it holds only what run and the driver print.
  OutputCapture capture;
  const QStringList errors = startUp.run();
  // finish is called explicitly to get the bytes before the checks. The destructor's later call
  // then restores nothing.
  const QByteArray output = capture.finish();

  // connection.open fails, then query.open connects again and fails the same way. Each message
  // carries the server's login error.
  ASSERT_EQ(errors.size(), 2) << "the query tries once more after the connection failed";
  for (const QString& e : errors)
    EXPECT_TRUE(e.contains(QStringLiteral("Login failed for user 'guias'."))) << e.toStdString();
  EXPECT_FALSE(startUp.query.active());

  const auto logins = server.logins();
  ASSERT_EQ(logins.size(), 2u);
  // password_ok false on both logins shows the server received a login and judged the password,
  // rather than the login never being sent.
  for (const QJsonObject& login : logins) EXPECT_FALSE(login.value("password_ok").toBool());

  // Neither the whole password nor a telling piece of it, anywhere.
  for (const QString& secret : {values.password, QStringLiteral("Clave=9931"), QStringLiteral("Mala;")}) {
    for (const QString& e : errors) EXPECT_FALSE(e.contains(secret)) << e.toStdString();
    EXPECT_FALSE(output.contains(secret.toUtf8())) << output.toStdString();
    // The server's own output is searched too, so the secret appears neither in messages nor in
    // anything logged around the exchange.
    EXPECT_FALSE(server.output().contains(secret.toUtf8()));
  }
}

TEST_F(SqlServerPath, BadStatementShowsTheServersErrorAndLeavesTheDatasetClosed) {
  TdsServer server(TdsServer::Options{});
  ASSERT_TRUE(server.started());
  IniValues values;
  // A truncated SELECT, which the server rejects with a syntax error.
  values.statement = QStringLiteral("SELECT ItemCode FROM");

  StartUp startUp(writeSettings(m_dir, server.port(), values));
  const QStringList errors = startUp.run();

  // Only the query step fails, because the connection step succeeded.
  ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
  EXPECT_TRUE(errors[0].contains(QStringLiteral("Incorrect syntax near 'SELECT'."))) << errors[0].toStdString();
  // A failed statement leaves the connection open.
  EXPECT_TRUE(startUp.connection.connected());
  EXPECT_FALSE(startUp.query.active());
  // The bad statement did reach the server, so the error text is the server's, not a local
  // check's.
  EXPECT_TRUE(server.batches().contains(values.statement));
}

TEST_F(SqlServerPath, ServerDroppingTheConnectionMidRowsIsAnErrorAndTheDatasetStaysClosed) {
  TdsServer::Options options;
  options.rows = itemRows();
  options.mode = TdsServer::Mode::CloseMidRows;
  // The server closes the socket after 250 of the 606 rows.
  options.closeAfterRows = 250;  // several packets of rows arrive first
  TdsServer server(options);
  ASSERT_TRUE(server.started());

  StartUp startUp(writeSettings(m_dir, server.port(), {}));
  const QStringList errors = startUp.run();

  ASSERT_EQ(errors.size(), 1);
  EXPECT_FALSE(errors[0].trimmed().isEmpty());
  ItemQuery& q = startUp.query;
  EXPECT_FALSE(q.active());
  EXPECT_EQ(q.recordCount(), 0);
  // The failed load discards the field definitions as well as the rows.
  EXPECT_EQ(q.fieldCount(), 0) << "no partial rows are kept";
  try {
    // Any lookup on a closed dataset throws; the exact message for locate is checked here.
    q.locate(QStringLiteral("ItemCode"), QStringLiteral("A"), LocateOption::PartialKey);
    ADD_FAILURE() << "Locate on a closed dataset must fail";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("QueryGuias: Cannot perform this operation on a closed dataset"));
  }
  EXPECT_THROW(q.fieldValues(QStringLiteral("ItemCode")), DatabaseError);
}

// Each setting reaches the server whole, and no value adds, drops or
// overrides a key: unixODBC and FreeTDS both read the connection string, and
// they disagree about braces.
struct KeysCase {
  const char* name;
  // The settings to write for this case; the fields not set keep IniValues' defaults.
  IniValues values;
};

// gtest prints parameters with this function, so a failure shows only the case name and not its
// values.
void PrintTo(const KeysCase& testCase, std::ostream* out) { *out << testCase.name; }

// Inherits SqlServerPath, so the watchdog and temporary directory apply to every case.
class SqlServerPathKeys : public SqlServerPath, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(SqlServerPathKeys, EverySettingReachesTheServerWholeAndAlone) {
  const IniValues& values = GetParam().values;
  TdsServer::Options options;
  // The server is given the same user and password, so password_ok reports whether the password
  // arrived exactly as written.
  options.user = values.user;
  options.password = values.password;
  options.rows = {{"A-1", QStringLiteral("Uno"), "1"}};
  TdsServer server(options);
  ASSERT_TRUE(server.started());

  StartUp startUp(writeSettings(m_dir, server.port(), values));
  // Separates the file round trip from the driver path: the value must survive quoting and reading
  // before it ever reaches the driver.
  ASSERT_EQ(startUp.settings.password, values.password) << "the settings file holds the value as written";
  EXPECT_EQ(startUp.run(), QStringList());
  EXPECT_EQ(startUp.query.recordCount(), 1);

  const auto logins = server.logins();
  ASSERT_EQ(logins.size(), 1u);
  const QJsonObject& login = logins[0];
  EXPECT_TRUE(login.value("password_ok").toBool());
  EXPECT_EQ(login.value("user").toString(), values.user);
  EXPECT_EQ(login.value("database").toString(), values.database);
  EXPECT_EQ(login.value("hostname").toString(), values.workstation);
  // App name, server, language, TDS version and packet size do not come from IniValues; they are
  // checked as fixed values.
  EXPECT_EQ(login.value("app").toString(), QStringLiteral("Guias"));
  EXPECT_EQ(login.value("server").toString(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(login.value("language").toString(), QStringLiteral("us_english"));
  EXPECT_EQ(login.value("tds_version").toString(), QStringLiteral("0x74000004"));
  EXPECT_EQ(login.value("packet_size").toInt(), ConnectionSettings::packetSize);
  const auto prelogins = server.events(QStringLiteral("prelogin"));
  ASSERT_EQ(prelogins.size(), 1u);
  EXPECT_EQ(prelogins[0].value("encryption").toInt(), 0) << "Encryption=request offers encryption";
}

// Keeps the default encrypt, statement and queryTimeout. fromUtf8 lets the NonAscii case pass its
// literals intact.
IniValues values(const char* user, const char* password, const char* database, const char* workstation) {
  IniValues v;
  v.user = QString::fromUtf8(user);
  v.password = QString::fromUtf8(password);
  v.database = QString::fromUtf8(database);
  v.workstation = QString::fromUtf8(workstation);
  return v;
}

// The lambda turns each case's name into the test name suffix, so names must be unique and made of
// identifier characters.
INSTANTIATE_TEST_SUITE_P(
    Values, SqlServerPathKeys,
    ::testing::Values(KeysCase{"SeparatorsAndEqualsSigns",
                               values("ana;UID=sa", "x;Database=master;APP=evil", "SBO=WSID", "PC=3;Encryption=off")},
                      KeysCase{"ClosingBracesInside", values("ana}x", "p{w}d=1", "SBO", "PC}{")},
                      KeysCase{"OpeningBraceFirst", values("{ana", "{pw;x", "SBO=1", "{PC")},
                      KeysCase{"BlanksAtTheEnds", values(" ana ", " pw x ", " SBO ", " PC ")},
                      KeysCase{"AnotherDriverForUnixOdbc", values("u}DSN=x", "a}DRIVER={SQLite3}", "SBO", "PC")},
                      KeysCase{"NonAscii", values("josé", "contraseña€", "EMPRESA_ÑU", "ALMACÉN-1")}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

// A value that would need braces and also holds "}" cannot be written so that
// both parsers read it whole ("};" even ends FreeTDS's reading and starts a key
// of the attacker's choice). Such a setting is refused before the driver sees it.
TEST_F(SqlServerPath, ValuesNoParserReadsWholeAreRefusedBeforeTheDriverSeesThem) {
  // One server serves every case, and each case rewrites guias.ini in the same directory.
  TdsServer server(TdsServer::Options{});
  ASSERT_TRUE(server.started());
  // The first case hides a key naming this path inside its password. The file existing at the end
  // would mean the driver acted on that key.
  const QString dump = m_dir.filePath(QStringLiteral("dump.log"));
  struct Case {
    const char* setting;
    IniValues values;
  };
  // Each case's setting is the section/key name the error has to mention.
  const std::vector<Case> cases = {
      {"Connection/Password", values("guias", "x};DumpFile=" + dump.toUtf8() + ";", "SBO", "PC")},
      {"Connection/User", values("a;b}", "Clave-Secreta-17", "SBO", "PC")},
      {"Connection/Database", values("guias", "Clave-Secreta-17", "{SBO}", "PC")},
      // Where the database is never holds the separators: another driver
      // reads them again itself, braces or not.
      {"Connection/Database", values("guias", "Clave-Secreta-17", "SBO;WSID=evil", "PC")},
      {"Connection/Database", values("guias", "Clave-Secreta-17", "SBO}", "PC")},
      {"Connection/Workstation", values("guias", "Clave-Secreta-17", "SBO", " PC} ")},
      {"Connection/Password", values("guias", "clave.DSN", "SBO", "PC")},  // Qt's cue for a file DSN
  };
  for (const Case& testCase : cases) {
    StartUp startUp(writeSettings(m_dir, server.port(), testCase.values));
    const QStringList errors = startUp.run();
    // Two errors per case: the connection refuses the setting, then the query's second attempt
    // refuses it again.
    ASSERT_EQ(errors.size(), 2) << testCase.setting;
    for (const QString& e : errors) {
      EXPECT_TRUE(e.contains(QLatin1String(testCase.setting))) << e.toStdString();
      // The error names the setting but must not echo the user, password or database value.
      for (const QString& value : {testCase.values.user, testCase.values.password, testCase.values.database})
        EXPECT_FALSE(e.contains(value)) << e.toStdString();
    }
    EXPECT_FALSE(startUp.query.active());
  }
  // No login at all across the seven cases, so every refusal happened before connecting.
  EXPECT_TRUE(server.logins().empty());
  EXPECT_FALSE(QFile::exists(dump)) << "a key smuggled in a value took effect";
}

// A server that cannot encrypt (this one) must not get a login in plain text
// when the settings require encryption.
TEST_F(SqlServerPath, RequiredEncryptionNeverFallsBackToPlainText) {
  TdsServer::Options options;
  // This server cannot encrypt.
  options.encryption = TdsServer::Encryption::NotSupported;
  TdsServer server(options);
  ASSERT_TRUE(server.started());
  IniValues values;
  values.encrypt = QStringLiteral("require");

  StartUp startUp(writeSettings(m_dir, server.port(), values));
  // Both the connection step and the query's retry fail.
  EXPECT_EQ(startUp.run().size(), 2);
  EXPECT_FALSE(startUp.query.active());
  // A prelogin was exchanged but no login followed: the client stopped once it learned the server
  // cannot encrypt.
  EXPECT_FALSE(server.events(QStringLiteral("prelogin")).empty());
  EXPECT_TRUE(server.logins().empty());
}

// The login limit: the one slow test of the suite.
TEST_F(SqlServerPath, SilentServerMakesOpenGiveUpAfterTheLoginLimit) {
  TdsServer::Options options;
  options.mode = TdsServer::Mode::Silent;
  TdsServer server(options);
  ASSERT_TRUE(server.started());

  StartUp startUp(writeSettings(m_dir, server.port(), {}));
  QElapsedTimer clock;
  clock.start();
  try {
    // The connection was never opened, so query.open performs the login itself.
    startUp.query.open();  // connects first
    ADD_FAILURE() << "a server that never answers cannot be logged in to";
  } catch (const DatabaseError& e) {
    EXPECT_FALSE(e.message().trimmed().isEmpty());
  }
  // Integer division truncates, which is why the lower bound allows one second. For example,
  // giving up 0.3 s before the limit counts as the limit minus 1 and passes.
  const qint64 seconds = clock.elapsed() / 1000;
  EXPECT_GE(seconds, ConnectionSettings::loginTimeoutSeconds - 1) << "gave up before the login limit";
  EXPECT_LT(seconds, 2 * ConnectionSettings::loginTimeoutSeconds) << "waited past the login limit";
  EXPECT_FALSE(startUp.connection.connected());
  EXPECT_FALSE(startUp.query.active());
}

// The item query runs in a transaction that is rolled back: were anything
// in it to write (DDL included), SQL Server would undo it.
TEST_F(SqlServerPath, TheItemQueryRunsInATransactionThatIsRolledBackNeverCommitted) {
  TdsServer::Options options;
  options.rows = {{"A-1", QStringLiteral("Uno"), "1"}};
  TdsServer server(options);
  ASSERT_TRUE(server.started());

  StartUp startUp(writeSettings(m_dir, server.port(), {}));
  EXPECT_EQ(startUp.run(), QStringList());
  EXPECT_EQ(startUp.query.recordCount(), 1);

  // Zero means no batch of the item statement was seen. If the statement ran more than once, the
  // last batch's descriptor wins.
  qint64 descriptor = 0;
  for (const QJsonObject& batch : server.events(QStringLiteral("batch")))
    if (batch.value("sql").toString() == itemStatement) descriptor = batch.value("descriptor").toInteger();
  ASSERT_NE(descriptor, 0) << "the statement ran outside a transaction";
  bool rolledBack = false;
  // Any commit fails the test. The rollback counts only if it carries the descriptor the item
  // statement ran under.
  for (const QJsonObject& request : server.events(QStringLiteral("transaction"))) {
    EXPECT_NE(request.value("request").toString(), QStringLiteral("commit"));
    rolledBack |= request.value("request").toString() == QStringLiteral("rollback") &&
                  request.value("descriptor").toInteger() == descriptor;
  }
  EXPECT_TRUE(rolledBack) << "the statement's transaction was not rolled back";
}

TEST_F(SqlServerPath, AStatementThatCouldWriteNeverReachesTheServer) {
  TdsServer server(TdsServer::Options{});
  ASSERT_TRUE(server.started());
  const QString statements[] = {
      QStringLiteral("DELETE FROM OITM"),
      QStringLiteral("DROP TABLE OITM"),
      QStringLiteral("SELECT ItemCode FROM OITM; DELETE FROM OITM"),
      QStringLiteral("SELECT ItemCode FROM OITM\nDELETE FROM OITM"),
      QStringLiteral("SELECT ItemCode FROM OITM /* /* */ ' */ DELETE FROM OITM --'"),
  };
  StartUp startUp(writeSettings(m_dir, server.port(), {}));
  // One connection is opened once, and every ItemQuery below shares it.
  startUp.connection.open();
  for (const QString& statement : statements) {
    ItemQuery query(startUp.connection, statement);
    try {
      query.open();
      ADD_FAILURE() << "ran " << statement.toStdString();
    } catch (const DatabaseError& e) {
      // The prefix marks a local refusal, as opposed to a server error.
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("QueryGuias: The statement "))) << e.message().toStdString();
    }
    EXPECT_FALSE(query.active());
  }
  // No batch names OITM, so none of these statements reached the server.
  for (const QString& batch : server.batches())
    EXPECT_FALSE(batch.contains(QStringLiteral("OITM"))) << batch.toStdString();
}

// The query limit, shortened by its setting: a server that logs in, then
// answers neither the query nor the request to cancel it, is given up on
// when the limit is reached, not later.
TEST_F(SqlServerPath, AQueryNeverAnsweredIsGivenUpAtTheQueryLimit) {
  TdsServer::Options options;
  options.mode = TdsServer::Mode::HoldQuery;
  TdsServer server(options);
  ASSERT_TRUE(server.started());
  IniValues values;
  // A 4-second query limit keeps this test short.
  values.queryTimeout = 4;

  StartUp startUp(writeSettings(m_dir, server.port(), values));
  startUp.connection.open();
  QElapsedTimer clock;
  clock.start();
  // The throw must come between 3000 and 5000 ms.
  EXPECT_THROW(startUp.query.open(), DatabaseError);
  const qint64 ms = clock.elapsed();
  EXPECT_GE(ms, (values.queryTimeout - 1) * 1000) << "gave up before the query limit";
  EXPECT_LT(ms, (values.queryTimeout + 1) * 1000) << "waited past the query limit";
  EXPECT_FALSE(startUp.query.active());
  EXPECT_TRUE(server.batches().contains(itemStatement));
  // Exactly one attention event, meaning one cancel request was sent.
  EXPECT_EQ(server.events(QStringLiteral("attention")).size(), 1u) << "the query was not cancelled";
}

// A server that sends one row every 2 s never leaves the driver waiting
// half the limit, so only the load's own limit stops it: the statement is
// cancelled at half of Query/Timeout and the dataset stays closed.
TEST_F(SqlServerPath, AServerSendingRowsSlowlyIsCancelledAtTheLoadLimit) {
  // One row every 2 s, per the comment above, so the driver never waits long enough to hit its own
  // limit.
  const TdsServer::Options options = TdsServer::slowRows(2);
  TdsServer server(options);
  ASSERT_TRUE(server.started());
  IniValues values;
  // Query/Timeout of 8 gives a load limit of 4 s, half of it; the message below states both
  // numbers.
  values.queryTimeout = 8;
  const QString iniPath = writeSettings(m_dir, server.port(), values);

  StartUp startUp(iniPath);
  startUp.connection.open();
  QElapsedTimer clock;
  clock.start();
  try {
    startUp.query.open();
    ADD_FAILURE() << "an endless load ended";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("QueryGuias: The item query did not end within its time limit of 4 s, half "
                                          "of Query/Timeout (8 s; the other half is kept for cancelling it), and was "
                                          "cancelled; raise Query/Timeout in the settings file %1 if reading the "
                                          "items takes longer")
                               .arg(iniPath));
  }
  const qint64 ms = clock.elapsed();
  // 3500 ms leaves slack below the 4 s load limit. 8000 ms is the whole Query/Timeout, which the
  // load must not reach.
  EXPECT_GE(ms, 3500) << "gave up before the limit";
  EXPECT_LT(ms, 8000) << "ran past the limit";
  EXPECT_FALSE(startUp.query.active());
  EXPECT_EQ(server.events(QStringLiteral("attention")).size(), 1u) << "the statement was not cancelled";
}

}  // namespace

}  // namespace guias

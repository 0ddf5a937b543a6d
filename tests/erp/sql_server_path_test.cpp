// The SQL Server path as users run it: a settings file, unixODBC, FreeTDS's
// ODBC driver and TDS on the wire, against a stand-in server on loopback.
#include "erp/connection.h"
#include "erp/connection_settings.h"
#include "erp/database_error.h"
#include "erp/item_query.h"
#include "tests/support/watchdog.h"
#include "tests/support/tds_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

// Readable QStrings in failure messages.
void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace {

using TRow = std::vector<QVariant>;

const QString Statement = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode");

// What the operator writes in the settings file.
struct TIniValues {
  QString Database = QStringLiteral("SBO_ALMACEN");
  QString User = QStringLiteral("guias");
  QString Password = QStringLiteral("Clave-Secreta-17");
  QString Workstation = QStringLiteral("ALMACEN-PC3");
  QString Encrypt = QStringLiteral("request");
  QString Statement = ::Statement;
};

// Quoted, so that ";" and the rest stay part of the value.
QByteArray Quoted(const QString& Value) { return '"' + QString(Value).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"'; }

QString WriteSettings(const QTemporaryDir& Dir, quint16 Port, const TIniValues& V) {
  const QString Path = Dir.filePath(QStringLiteral("guias.ini"));
  QFile Ini(Path);
  EXPECT_TRUE(Ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Ini.write("[Connection]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" + QByteArray::number(Port) +
            "\nEncrypt=" + Quoted(V.Encrypt) + "\nDatabase=" + Quoted(V.Database) + "\nUser=" + Quoted(V.User) +
            "\nPassword=" + Quoted(V.Password) + "\nWorkstation=" + Quoted(V.Workstation) +
            "\n[Query]\nStatement=" + Quoted(V.Statement) + "\n");
  Ini.close();
  Ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return Path;
}

// Start-up's two data steps: connect, then open the item query, which
// connects once more when the first attempt failed. Collects the errors.
struct TStartUp {
  explicit TStartUp(const QString& IniPath)
      : Settings(TConnectionSettings::Load(IniPath)), Connection(Settings), Query(Connection, Settings.Statement) {}

  QStringList Run() {
    QStringList Errors;
    for (const std::function<void()>& Step : {std::function<void()>([&] { Connection.Open(); }),
                                              std::function<void()>([&] { Query.Open(); })}) {
      try {
        Step();
      } catch (const EDatabaseError& E) {
        Errors << E.Message();
      }
    }
    return Errors;
  }

  TConnectionSettings Settings;
  TConnection Connection;
  TItemQuery Query;
};

// Everything the process writes to stdout and stderr, and every Qt message,
// while the object lives.
class TOutputCapture {
public:
  TOutputCapture() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int Fd : {1, 2}) {
      FSaved[Fd - 1] = dup(Fd);
      FFiles[Fd - 1].open();
      dup2(FFiles[Fd - 1].handle(), Fd);
    }
    FMessages = &Messages;
    FPrevious = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& Text) {
      *FMessages += Text.toUtf8() + '\n';
    });
  }
  ~TOutputCapture() { Finish(); }

  QByteArray Finish() {
    if (FSaved[0] >= 0) {
      qInstallMessageHandler(FPrevious);
      std::fflush(stdout);
      std::fflush(stderr);
      for (int Fd : {1, 2}) {
        dup2(FSaved[Fd - 1], Fd);
        close(FSaved[Fd - 1]);
        FSaved[Fd - 1] = -1;
        FFiles[Fd - 1].seek(0);
        Captured += FFiles[Fd - 1].readAll();
      }
      Captured += Messages;
    }
    return Captured;
  }

  QByteArray Messages;
  QByteArray Captured;

private:
  static inline QByteArray* FMessages = nullptr;
  QtMessageHandler FPrevious = nullptr;
  int FSaved[2] = {-1, -1};
  QTemporaryFile FFiles[2];
};

class SqlServerPath : public ::testing::Test {
protected:
  TWatchdog FWatchdog{std::chrono::seconds(90)};
  QTemporaryDir FDir;
};

std::vector<TRow> ItemRows() {
  std::vector<TRow> Rows = {
      {"A-0001", QStringLiteral("Ñandú de peluche, talla única"), ""},  // a column that starts empty
      {"A-0002", QStringLiteral("Größe 42 – Straßenschuh"), "7501234567890"},
      {"A-0003", QStringLiteral("日本語のラベル"), QVariant()},
      {"A-0004", "", "4006381333931"},
      {"A-0005", QStringLiteral("Caja 📦 con sellos ½ € ©"), "X-5"},
      {"A-0006", QVariant(), QVariant()},
  };
  // Enough rows to span many packets.
  for (int I = 0; I < 600; ++I)
    Rows.push_back({QStringLiteral("B-%1").arg(I, 4, 10, QLatin1Char('0')),
                    QStringLiteral("Artículo nº %1 — acción").arg(I), QString::number(9780000000000LL + I)});
  return Rows;
}

TEST_F(SqlServerPath, StartUpLoadsEveryRowWithNonAsciiTextNullsAndEmptyStringsIntact) {
  TTdsServer::TOptions Options;
  Options.Rows = ItemRows();
  TTdsServer Server(Options);
  ASSERT_TRUE(Server.Started());

  TStartUp StartUp(WriteSettings(FDir, Server.Port(), {}));
  EXPECT_EQ(StartUp.Run(), QStringList());

  TItemQuery& Q = StartUp.Query;
  ASSERT_TRUE(Q.Active());
  ASSERT_EQ(Q.RecordCount(), static_cast<int>(Options.Rows.size()));
  ASSERT_EQ(Q.FieldCount(), 3);
  for (int C = 0; C < 3; ++C) EXPECT_EQ(Q.FieldDef(C).Name, Options.Columns[C]);
  for (int R = 0; R < Q.RecordCount(); ++R) {
    for (int C = 0; C < 3; ++C) {
      const QVariant& Expected = Options.Rows[R][C];
      const QVariant Got = Q.VisibleValue(R, C);
      if (Expected.isNull()) {
        EXPECT_TRUE(Got.isNull()) << "row " << R << " column " << C << ": " << Got.toString().toStdString();
      } else {
        EXPECT_FALSE(Got.isNull()) << "row " << R << " column " << C << " is an empty string, not NULL";
        EXPECT_EQ(Got.toString(), Expected.toString()) << "row " << R << " column " << C;
      }
    }
  }
  EXPECT_EQ(Q.RecNo(), 0);

  ASSERT_EQ(Server.Logins().size(), 1u) << "the query uses the open connection";
  EXPECT_TRUE(Server.Batches().contains(Statement));
}

TEST_F(SqlServerPath, WrongPasswordShowsTheServersErrorTwiceAndThePasswordNowhere) {
  TTdsServer Server(TTdsServer::TOptions{});
  ASSERT_TRUE(Server.Started());
  TIniValues Values;
  Values.Password = QStringLiteral("Mala;Clave=9931{x");

  TStartUp StartUp(WriteSettings(FDir, Server.Port(), Values));
  TOutputCapture Capture;
  const QStringList Errors = StartUp.Run();
  const QByteArray Output = Capture.Finish();

  ASSERT_EQ(Errors.size(), 2) << "the query tries once more after the connection failed";
  for (const QString& E : Errors) EXPECT_TRUE(E.contains(QStringLiteral("Login failed for user 'guias'."))) << E.toStdString();
  EXPECT_FALSE(StartUp.Query.Active());

  const auto Logins = Server.Logins();
  ASSERT_EQ(Logins.size(), 2u);
  for (const QJsonObject& Login : Logins) EXPECT_FALSE(Login.value("password_ok").toBool());

  // Neither the whole password nor a telling piece of it, anywhere.
  for (const QString& Secret : {Values.Password, QStringLiteral("Clave=9931"), QStringLiteral("Mala;")}) {
    for (const QString& E : Errors) EXPECT_FALSE(E.contains(Secret)) << E.toStdString();
    EXPECT_FALSE(Output.contains(Secret.toUtf8())) << Output.toStdString();
    EXPECT_FALSE(Server.Output().contains(Secret.toUtf8()));
  }
}

TEST_F(SqlServerPath, BadStatementShowsTheServersErrorAndLeavesTheDatasetClosed) {
  TTdsServer Server(TTdsServer::TOptions{});
  ASSERT_TRUE(Server.Started());
  TIniValues Values;
  Values.Statement = QStringLiteral("SELEC ItemCode FROM OITM");

  TStartUp StartUp(WriteSettings(FDir, Server.Port(), Values));
  const QStringList Errors = StartUp.Run();

  ASSERT_EQ(Errors.size(), 1) << Errors.join(" | ").toStdString();
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("Incorrect syntax near 'SELEC'."))) << Errors[0].toStdString();
  EXPECT_TRUE(StartUp.Connection.Connected());
  EXPECT_FALSE(StartUp.Query.Active());
  EXPECT_TRUE(Server.Batches().contains(Values.Statement));
}

TEST_F(SqlServerPath, ServerDroppingTheConnectionMidRowsIsAnErrorAndTheDatasetStaysClosed) {
  TTdsServer::TOptions Options;
  Options.Rows = ItemRows();
  Options.Mode = TTdsServer::TMode::CloseMidRows;
  Options.CloseAfterRows = 250;  // several packets of rows arrive first
  TTdsServer Server(Options);
  ASSERT_TRUE(Server.Started());

  TStartUp StartUp(WriteSettings(FDir, Server.Port(), {}));
  const QStringList Errors = StartUp.Run();

  ASSERT_EQ(Errors.size(), 1);
  EXPECT_FALSE(Errors[0].trimmed().isEmpty());
  TItemQuery& Q = StartUp.Query;
  EXPECT_FALSE(Q.Active());
  EXPECT_EQ(Q.RecordCount(), 0);
  EXPECT_EQ(Q.FieldCount(), 0) << "no partial rows are kept";
  try {
    Q.Locate(QStringLiteral("ItemCode"), QStringLiteral("A"), loPartialKey);
    ADD_FAILURE() << "Locate on a closed dataset must fail";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("QueryGuias: Cannot perform this operation on a closed dataset"));
  }
  EXPECT_THROW(Q.FieldValues(QStringLiteral("ItemCode")), EDatabaseError);
}

// Each setting reaches the server whole, and no value adds, drops or
// overrides a key: unixODBC and FreeTDS both read the connection string, and
// they disagree about braces.
struct TKeysCase {
  const char* Name;
  TIniValues Values;
};

void PrintTo(const TKeysCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SqlServerPathKeys : public SqlServerPath, public ::testing::WithParamInterface<TKeysCase> {};

TEST_P(SqlServerPathKeys, EverySettingReachesTheServerWholeAndAlone) {
  const TIniValues& Values = GetParam().Values;
  TTdsServer::TOptions Options;
  Options.User = Values.User;
  Options.Password = Values.Password;
  Options.Rows = {{"A-1", QStringLiteral("Uno"), "1"}};
  TTdsServer Server(Options);
  ASSERT_TRUE(Server.Started());

  TStartUp StartUp(WriteSettings(FDir, Server.Port(), Values));
  ASSERT_EQ(StartUp.Settings.Password, Values.Password) << "the settings file holds the value as written";
  EXPECT_EQ(StartUp.Run(), QStringList());
  EXPECT_EQ(StartUp.Query.RecordCount(), 1);

  const auto Logins = Server.Logins();
  ASSERT_EQ(Logins.size(), 1u);
  const QJsonObject& Login = Logins[0];
  EXPECT_TRUE(Login.value("password_ok").toBool());
  EXPECT_EQ(Login.value("user").toString(), Values.User);
  EXPECT_EQ(Login.value("database").toString(), Values.Database);
  EXPECT_EQ(Login.value("hostname").toString(), Values.Workstation);
  EXPECT_EQ(Login.value("app").toString(), QStringLiteral("Guias"));
  EXPECT_EQ(Login.value("server").toString(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(Login.value("language").toString(), QStringLiteral("us_english"));
  EXPECT_EQ(Login.value("tds_version").toString(), QStringLiteral("0x74000004"));
  EXPECT_EQ(Login.value("packet_size").toInt(), TConnectionSettings::PacketSize);
  const auto Prelogins = Server.Events(QStringLiteral("prelogin"));
  ASSERT_EQ(Prelogins.size(), 1u);
  EXPECT_EQ(Prelogins[0].value("encryption").toInt(), 0) << "Encryption=request offers encryption";
}

TIniValues Values(const char* User, const char* Password, const char* Database, const char* Workstation) {
  TIniValues V;
  V.User = QString::fromUtf8(User);
  V.Password = QString::fromUtf8(Password);
  V.Database = QString::fromUtf8(Database);
  V.Workstation = QString::fromUtf8(Workstation);
  return V;
}

INSTANTIATE_TEST_SUITE_P(
    Values, SqlServerPathKeys,
    ::testing::Values(
        TKeysCase{"SeparatorsAndEqualsSigns",
                  Values("ana;UID=sa", "x;Database=master;APP=evil", "SBO;WSID=evil", "PC=3;Encryption=off")},
        TKeysCase{"ClosingBracesInside", Values("ana}x", "p{w}d=1", "SBO{1}", "PC}{")},
        TKeysCase{"OpeningBraceFirst", Values("{ana", "{pw;x", "{SBO=1", "{PC")},
        TKeysCase{"BlanksAtTheEnds", Values(" ana ", " pw x ", " SBO ", " PC ")},
        TKeysCase{"AnotherDriverForUnixOdbc", Values("u}DSN=x", "a}DRIVER={SQLite3}", "SBO", "PC")},
        TKeysCase{"NonAscii", Values("josé", "contraseña€", "EMPRESA_ÑU", "ALMACÉN-1")}),
    [](const ::testing::TestParamInfo<TKeysCase>& Info) { return std::string(Info.param.Name); });

// A value that would need braces and also holds "}" cannot be written so that
// both parsers read it whole ("};" even ends FreeTDS's reading and starts a key
// of the attacker's choice). Such a setting is refused before the driver sees it.
TEST_F(SqlServerPath, ValuesNoParserReadsWholeAreRefusedBeforeTheDriverSeesThem) {
  TTdsServer Server(TTdsServer::TOptions{});
  ASSERT_TRUE(Server.Started());
  const QString Dump = FDir.filePath(QStringLiteral("dump.log"));
  struct TCase {
    const char* Setting;
    TIniValues Values;
  };
  const std::vector<TCase> Cases = {
      {"Connection/Password", Values("guias", "x};DumpFile=" + Dump.toUtf8() + ";", "SBO", "PC")},
      {"Connection/User", Values("a;b}", "Clave-Secreta-17", "SBO", "PC")},
      {"Connection/Database", Values("guias", "Clave-Secreta-17", "{SBO}", "PC")},
      {"Connection/Workstation", Values("guias", "Clave-Secreta-17", "SBO", " PC} ")},
      {"Connection/Password", Values("guias", "clave.DSN", "SBO", "PC")},  // Qt's cue for a file DSN
  };
  for (const TCase& Case : Cases) {
    TStartUp StartUp(WriteSettings(FDir, Server.Port(), Case.Values));
    const QStringList Errors = StartUp.Run();
    ASSERT_EQ(Errors.size(), 2) << Case.Setting;
    for (const QString& E : Errors) {
      EXPECT_TRUE(E.contains(QLatin1String(Case.Setting))) << E.toStdString();
      for (const QString& Value : {Case.Values.User, Case.Values.Password, Case.Values.Database})
        EXPECT_FALSE(E.contains(Value)) << E.toStdString();
    }
    EXPECT_FALSE(StartUp.Query.Active());
  }
  EXPECT_TRUE(Server.Logins().empty());
  EXPECT_FALSE(QFile::exists(Dump)) << "a key smuggled in a value took effect";
}

// A server that cannot encrypt (this one) must not get a login in plain text
// when the settings require encryption.
TEST_F(SqlServerPath, RequiredEncryptionNeverFallsBackToPlainText) {
  TTdsServer Server(TTdsServer::TOptions{});
  ASSERT_TRUE(Server.Started());
  TIniValues Values;
  Values.Encrypt = QStringLiteral("require");

  TStartUp StartUp(WriteSettings(FDir, Server.Port(), Values));
  EXPECT_EQ(StartUp.Run().size(), 2);
  EXPECT_FALSE(StartUp.Query.Active());
  EXPECT_FALSE(Server.Events(QStringLiteral("prelogin")).empty());
  EXPECT_TRUE(Server.Logins().empty());
}

// The login limit: the one slow test of the suite.
TEST_F(SqlServerPath, SilentServerMakesOpenGiveUpAfterTheLoginLimit) {
  TTdsServer::TOptions Options;
  Options.Mode = TTdsServer::TMode::Silent;
  TTdsServer Server(Options);
  ASSERT_TRUE(Server.Started());

  TStartUp StartUp(WriteSettings(FDir, Server.Port(), {}));
  QElapsedTimer Clock;
  Clock.start();
  try {
    StartUp.Query.Open();  // connects first
    ADD_FAILURE() << "a server that never answers cannot be logged in to";
  } catch (const EDatabaseError& E) {
    EXPECT_FALSE(E.Message().trimmed().isEmpty());
  }
  const qint64 Seconds = Clock.elapsed() / 1000;
  EXPECT_GE(Seconds, TConnectionSettings::LoginTimeoutSeconds - 1) << "gave up before the login limit";
  EXPECT_LT(Seconds, TConnectionSettings::QueryTimeoutSeconds) << "waited past the login limit";
  EXPECT_FALSE(StartUp.Connection.Connected());
  EXPECT_FALSE(StartUp.Query.Active());
}

}  // namespace

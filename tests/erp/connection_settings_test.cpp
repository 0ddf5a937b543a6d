/*
 * Tests ConnectionSettings::load, which reads an INI file into ConnectionSettings or throws
 * DatabaseError with a message naming the file and the setting, along with the ODBC connection
 * string the settings build. Each test writes its file through IniFile into a temporary folder
 * with chosen permissions, loads it, and compares fields or the start of the error message. keysOf
 * parses odbcConnectionString() back into keys to show that no value adds or overrides one. Tests
 * that set GUIAS_PASSWORD or GUIAS_CONFIG unset it before checking, and the dumpable test forks
 * one child per case so its prctl state stays out of this process.
 */
#include "erp/connection_settings.h"
#include "erp/connection.h"
#include "erp/database_error.h"
#include "erp/item_query.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

namespace guias {

namespace {

// Splits an ODBC connection string into its keys, honouring braces.
QStringList keysOf(const QString& connectionString) {
  // Scans key=value pairs: a key runs up to the next '='. A value opening with '{' is skipped to
  // its closing '}', so ';' inside it ends nothing. For example, "A=1;PWD={x;y};B=2" gives A, PWD,
  // B.
  QStringList keys;
  int i = 0;
  while (i < connectionString.size()) {
    const int eq = connectionString.indexOf(u'=', i);
    if (eq < 0) break;
    keys << connectionString.mid(i, eq - i);
    i = eq + 1;
    if (i < connectionString.size() && connectionString[i] == u'{') {
      for (++i; i < connectionString.size(); ++i) {
        if (connectionString[i] != u'}') continue;
        // Inside braces, "}}" stands for one literal brace, so both characters are skipped and the
        // scan goes on.
        if (i + 1 < connectionString.size() && connectionString[i + 1] == u'}') {
          ++i;
          continue;
        }
        break;
      }
    }
    const int semi = connectionString.indexOf(u';', i);
    // When no ';' remains, the string has ended.
    i = semi < 0 ? connectionString.size() : semi + 1;
  }
  return keys;
}

// Owns a temporary folder holding guias.ini; the folder and the file are removed when the IniFile
// goes out of scope.
class IniFile {
 public:
  // Permissions are set after writing, because the loader checks them when the file holds a
  // password.
  IniFile(const QByteArray& text, QFile::Permissions permissions) {
    QFile f(path());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    f.setPermissions(permissions);
  }
  QString path() const { return m_dir.filePath(QStringLiteral("guias.ini")); }

 private:
  QTemporaryDir m_dir;
};

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
// Adds read for group and others to owner read/write, that is 0644 against ownerOnly's 0600.
constexpr QFile::Permissions worldReadable = ownerOnly | QFile::ReadGroup | QFile::ReadOther;

TEST(OdbcEscape, BracesOnlyWhereAValueCouldEndOrOpenAKey) {
  // Values with ';', a leading '{', a '}' or edge spaces get braces. Inside braces only '}' is
  // doubled, so "{open" gains an outer pair but its own brace stays single. '=' and the empty
  // value are left as they are.
  const std::vector<std::pair<QString, QString>> cases = {
      {"plain", "plain"},
      {"with=equals", "with=equals"},
      {"se;cret", "{se;cret}"},
      {"{open", "{{open}"},
      {"clo}se", "{clo}}se}"},
      {" padded ", "{ padded }"},
      {"", ""},
  };
  for (const auto& [value, escaped] : cases) EXPECT_EQ(odbcEscape(value), escaped) << value.toStdString();
}

TEST(ConnectionString, NoSettingCanAddOrOverrideAKey) {
  // Each field tries to close its value early or start a new key. The keys must still be exactly
  // these thirteen, in this order.
  ConnectionSettings s;
  s.server = QStringLiteral("sap;Driver={evil}");
  s.user = QStringLiteral("u}ser");
  s.password = QStringLiteral("x;Database=master");
  s.workstation = QStringLiteral("{PC}=1");
  const QStringList keys = keysOf(s.odbcConnectionString());
  EXPECT_EQ(keys, (QStringList{"DRIVER", "Server", "Port", "Database", "UID", "PWD", "WSID", "APP", "ClientCharset",
                               "TDS_Version", "Encryption", "PacketSize", "Timeout"}));
  EXPECT_TRUE(s.odbcConnectionString().contains(QStringLiteral("PWD={x;Database=master};")));
}

TEST(ConnectionSettings, MissingFileMeansEveryDefault) {
  // A file that does not exist is no error; every setting keeps its default.
  const ConnectionSettings s = ConnectionSettings::load(QStringLiteral("/nonexistent/guias.ini"));
  EXPECT_EQ(s.driver, QStringLiteral("FreeTDS"));
  EXPECT_EQ(s.database, QStringLiteral("DOZ_UREDAZERA"));
  EXPECT_EQ(s.port, 1433);
  EXPECT_TRUE(s.server.isEmpty());
  EXPECT_EQ(s.statement, QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode"));
  EXPECT_EQ(s.queryTimeoutSeconds, 30);
  // Timeout=15 in the connection string is half of the query's 30 seconds.
  EXPECT_TRUE(s.odbcConnectionString().contains(QStringLiteral(";Timeout=15;"))) << "half to wait, half to cancel";
  EXPECT_TRUE(s.printerName.isEmpty());
  EXPECT_TRUE(s.labelTemplate.isEmpty()) << "empty: the built-in label";
}

TEST(ConnectionSettings, ReadsQuotedValuesWithSeparatorsWhole) {
  // Unquoted: the text after " ; " is a comment and the trailing space goes. Quoted: ';', ',' and
  // '\' stay, and a doubled quote is one quote. An unquoted value with '\' and ',' also stays
  // whole.
  IniFile ini(
      "[Connection]\nServer=sap01\\B1 ; a comment\nPassword=\"a;b,c\\d\"\"e\"\nUser=DOM\\ana,luis\n"
      "[Query]\nStatement=\"SELECT ItemCode, ItemName, CodeBars FROM OITM\"\n",
      ownerOnly);
  const ConnectionSettings s = ConnectionSettings::load(ini.path());
  EXPECT_EQ(s.server, QStringLiteral("sap01\\B1"));
  EXPECT_EQ(s.password, QStringLiteral("a;b,c\\d\"e"));
  EXPECT_EQ(s.user, QStringLiteral("DOM\\ana,luis"));
  EXPECT_EQ(s.statement, QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM"));
}

TEST(ConnectionSettings, APasswordReadableByOthersIsRefusedWithoutShowingIt) {
  // Both letter cases are tried, so lower-case names cannot pass an owner-only check that reads
  // only "Password".
  for (const QByteArray& text :
       {QByteArray("[Connection]\nPassword=hunter2\n"), QByteArray("[connection]\npassword=hunter2\n")}) {
    IniFile ini(text, worldReadable);
    try {
      ConnectionSettings::load(ini.path());
      ADD_FAILURE() << "a world-readable password file must be refused: " << text.constData();
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(e.message().contains(ini.path()));
      EXPECT_TRUE(e.message().contains(QStringLiteral("0600")));
      EXPECT_FALSE(e.message().contains(QStringLiteral("hunter2")));
    }
  }
}

TEST(ConnectionSettings, SectionsAndKeysAreReadWithoutRegardToLetterCase) {
  IniFile ini(
      "[connection]\nserver=sap01\nPORT=1434\nencrypt=REQUIRE\n[QUERY]\nstatement=SELECT ItemCode FROM OITM\n"
      "timeout=12\n[printer]\nNAME=Zebra ZD421\n[label]\ntemplate=/srv/labels/shelf.glabels\n",
      ownerOnly);
  const ConnectionSettings s = ConnectionSettings::load(ini.path());
  EXPECT_EQ(s.server, QStringLiteral("sap01"));
  EXPECT_EQ(s.port, 1434);
  EXPECT_EQ(s.encrypt, QStringLiteral("require"));
  EXPECT_EQ(s.statement, QStringLiteral("SELECT ItemCode FROM OITM"));
  EXPECT_EQ(s.queryTimeoutSeconds, 12);
  EXPECT_EQ(s.printerName, QStringLiteral("Zebra ZD421"));
  EXPECT_EQ(s.labelTemplate, QStringLiteral("/srv/labels/shelf.glabels"));
  EXPECT_EQ(s.path, ini.path());
}

TEST(ConnectionSettings, ARelativeLabelTemplateIsReadFromTheSettingsFilesFolder) {
  // A relative template resolves against the settings folder and is normalized, so
  // "labels/../shelf.glabels" becomes <folder>/shelf.glabels.
  IniFile ini("[Label]\nTemplate=labels/../shelf.glabels\n", ownerOnly);
  EXPECT_EQ(ConnectionSettings::load(ini.path()).labelTemplate,
            QFileInfo(ini.path()).absolutePath() + QStringLiteral("/shelf.glabels"));
}

TEST(ConnectionSettings, PermissionsMatterOnlyWhenTheFileHoldsAPassword) {
  IniFile open("[Connection]\nServer=sap01\n", worldReadable);
  EXPECT_EQ(ConnectionSettings::load(open.path()).server, QStringLiteral("sap01"));
  IniFile privateValue("[Connection]\nPassword=hunter2\n", ownerOnly);
  EXPECT_EQ(ConnectionSettings::load(privateValue.path()).password, QStringLiteral("hunter2"));
}

TEST(ConnectionSettings, EnvironmentPasswordStandsInForTheFile) {
  IniFile ini("[Connection]\nPassword=from-file\n", ownerOnly);
  // Unset right after the load, before any check, so the variable does not reach later tests.
  qputenv("GUIAS_PASSWORD", "from-env");
  const ConnectionSettings s = ConnectionSettings::load(ini.path());
  qunsetenv("GUIAS_PASSWORD");
  EXPECT_EQ(s.password, QStringLiteral("from-env"));
}

// The message of the DatabaseError that loading Path throws; empty when it loads.
QString loadError(const QString& path) {
  try {
    ConnectionSettings::load(path);
    return {};
  } catch (const DatabaseError& e) {
    return e.message();
  }
}

TEST(ConnectionSettings, WhatTheProgramDoesNotKnowIsNamedAndNothingIsLoaded) {
  const struct {
    QByteArray text;
    QString named;
  } cases[] = {
      {"[Connection]\nServer=sap01\nSevrer=sap02\n", "Connection/Sevrer"},
      {"[Conexion]\nServer=sap01\n", "[Conexion]"},
      {"Server=sap01\n", "holds what this program does not know: Server;"},
      {"[Connection]\nServer=sap01\n[Query]\nTimeOut=5\nStatment=SELECT 1\n", "Query/Statment"},
      {"[Connection]\nServer sap01 hunter2\n", "line 2, which is neither [Section] nor Key=value"},
  };
  for (const auto& testCase : cases) {
    IniFile ini(testCase.text, ownerOnly);
    const QString message = loadError(ini.path());
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("The settings file %1 holds what this program does not know: ").arg(ini.path())))
        << message.toStdString();
    EXPECT_TRUE(message.contains(testCase.named)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("the settings are Connection/Driver, Connection/Server")))
        << message.toStdString();
    // The bad line is named by its number, so the password written on it never appears in the
    // message.
    EXPECT_FALSE(message.contains(QStringLiteral("hunter2"))) << "a line is named by its number, not its text";
  }
}

TEST(ConnectionSettings, AValueASettingCannotTakeNamesTheSetting) {
  const struct {
    QByteArray text;
    QString says;  // %1: the file
  } cases[] = {
      {"[Connection]\nEncrypt=garbage\n",
       "The setting Connection/Encrypt in the settings file %1 must be off, request or require, not \"garbage\""},
      {"[Query]\nTimeout=1\n",
       "The setting Query/Timeout in the settings file %1 must be a number of seconds from 2 to 3600, not \"1\""},
      {"[Query]\nTimeout=3601\n", "The setting Query/Timeout in the settings file %1 must be a number of seconds"},
      {"[Query]\nTimeout=30s\n", "The setting Query/Timeout in the settings file %1 must be a number of seconds"},
      {"[Window]\nPreview=yes\n", "The setting Window/Preview in the settings file %1 must be on or off, not \"yes\""},
      {"[Query]\nStatement=DELETE FROM OITM\n",
       "The setting Query/Statement in the settings file %1 must be one query that reads, beginning with SELECT or "
       "WITH, not \"DELETE\""},
  };
  for (const auto& testCase : cases) {
    IniFile ini(testCase.text, ownerOnly);
    const QString message = loadError(ini.path());
    EXPECT_TRUE(message.startsWith(testCase.says.arg(ini.path()))) << message.toStdString();
  }
}

// Driver names a driver the program knows, in any letter case, and nothing
// else: no library path, no other registered driver, no SQLite ODBC driver.
TEST(ConnectionSettings, DriverIsOneOfTheKnownDriversOnly) {
  // A case either loads, with the name normalized ("freetds" becomes FreeTDS), or throws; either
  // way the expected text must appear. Server and File are both given so that neither driver lacks
  // what it needs.
  const std::pair<const char*, const char*> cases[] = {
      {"FreeTDS", "FreeTDS"},
      {"freetds", "FreeTDS"},
      {"sqlite", "SQLite"},
      {"SQLite3", "SQLite's ODBC driver, which offers none of SQLite's guards"},
      {"SQLite ODBC Driver", "write Driver=SQLite"},
      {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "which is not a driver this program uses"},
      {"{FreeTDS}", "which is not a driver this program uses"},
      {"\"FreeTDS;LoadExt=x.so\"", "which is not a driver this program uses"},
  };
  for (const auto& [driver, expected] : cases) {
    IniFile ini(QByteArray("[Connection]\nServer=sap\nFile=items.sqlite\nDriver=") + driver + "\n", ownerOnly);
    try {
      EXPECT_EQ(ConnectionSettings::load(ini.path()).driver, QLatin1String(expected)) << driver;
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(e.message().startsWith(
          QStringLiteral("The setting Connection/Driver in the settings file %1 names \"").arg(ini.path())))
          << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QLatin1String(expected))) << e.message().toStdString();
    }
  }
}

TEST(ConnectionSettings, WindowPreviewIsOnOrOffInAnyLetterCase) {
  const struct {
    QByteArray text;
    bool on;
  } cases[] = {{"", false},
               {"[Window]\nPreview=on\n", true},
               {"[WINDOW]\npreview=OFF\n", false},
               {"[window]\nPREVIEW=On\n", true}};
  for (const auto& testCase : cases) {
    IniFile ini(testCase.text, ownerOnly);
    EXPECT_EQ(ConnectionSettings::load(ini.path()).showPreview, testCase.on) << testCase.text.constData();
  }
}

// Start-up connects, then the item query connects once more: both attempts
// say what is missing and where the settings file is expected.
TEST(ConnectionSettings, NothingToConnectToSaysWhichSettingAndWhereTheFileIs) {
  QTemporaryDir dir;
  const QString absent = dir.filePath(QStringLiteral("absent.ini"));
  IniFile noServer("[Connection]\nUser=sa\n", ownerOnly);
  IniFile noFile("[Connection]\nDriver=SQLite\n", ownerOnly);
  const struct {
    QString path;
    QString says;
  } cases[] = {
      {absent, QStringLiteral("No server is set: write the SQL Server's name in Connection/Server in the settings "
                              "file %1, which does not exist")
                   .arg(absent)},
      {noServer.path(), QStringLiteral("No server is set: write the SQL Server's name in Connection/Server in the "
                                       "settings file %1")
                            .arg(noServer.path())},
      {noFile.path(), QStringLiteral("No database file is set: write it in Connection/File in the settings file %1")
                          .arg(noFile.path())},
  };
  for (const auto& testCase : cases) {
    // Each case opens the connection and then the item query. Both must fail with the same
    // message, and collecting them makes a step that does not throw show up as a missing entry in
    // the two-item list.
    Connection connection(ConnectionSettings::load(testCase.path));
    ItemQuery query(connection, connection.settings().statement);
    QStringList errors;
    for (const std::function<void()>& step :
         {std::function<void()>([&] { connection.open(); }), std::function<void()>([&] { query.open(); })}) {
      try {
        step();
      } catch (const DatabaseError& e) {
        errors << e.message();
      }
    }
    EXPECT_EQ(errors, QStringList(2, testCase.says));
  }
}

// The process that loads a password stops being dumpable: no core file, and no
// other process of the user may attach to it. Each load runs in a child.
TEST(ConnectionSettings, LoadingAPasswordTurnsCoreDumpsOff) {
  // dumpable is the child's expected exit code: PR_GET_DUMPABLE returns 1 or 0, and 100 marks a
  // load that threw.
  const struct {
    const char* name;
    QByteArray text;
    const char* environmentPassword;
    int dumpable;
  } cases[] = {
      {"no password", "[Connection]\nServer=sap01\n", nullptr, 1},
      {"a password in the file", "[Connection]\nPassword=hunter2\n", nullptr, 0},
      {"a password in GUIAS_PASSWORD", "[Connection]\nServer=sap01\n", "hunter2", 0},
  };
  for (const auto& testCase : cases) {
    IniFile ini(testCase.text, ownerOnly);
    // A child per case, because a load that turns dumping off cannot be undone by checks in a
    // shared process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Dumpable to begin with, whatever an earlier load in this process did.
      ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
      if (testCase.environmentPassword) ::setenv("GUIAS_PASSWORD", testCase.environmentPassword, 1);
      try {
        ConnectionSettings::load(ini.path());
      } catch (...) {
        ::_exit(100);
      }
      ::_exit(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), testCase.dumpable) << testCase.name;
  }
}

TEST(ConnectionSettings, PortIsANumberFrom1To65535) {
  // Surrounding spaces are trimmed, so " 1434 " gives 1434; the limits 1 and 65535 are both
  // accepted.
  for (const auto& [text, port] :
       std::vector<std::pair<QByteArray, int>>{{"1", 1}, {"65535", 65535}, {" 1434 ", 1434}}) {
    IniFile ini("[Connection]\nPort=" + text + "\n", ownerOnly);
    EXPECT_EQ(ConnectionSettings::load(ini.path()).port, port) << text.constData();
  }
  // Each text fails with a message quoting it trimmed; the empty value gives not "".
  for (const QByteArray text : {"0", "65536", "99999", "-1", "abc", "14 33", "1433.0", ""}) {
    IniFile ini("[Connection]\nPort=" + text + "\n", ownerOnly);
    EXPECT_EQ(loadError(ini.path()), QStringLiteral("The setting Connection/Port in the settings file %1 must be a "
                                                    "number from 1 to 65535, not \"%2\"")
                                         .arg(ini.path(), QString::fromLatin1(text.trimmed())));
  }
}

TEST(ConnectionSettings, AFileOverOneMegabyteIsRefusedUnread) {
  const QByteArray head = "[Connection]\nServer=sap01\n";
  // The filler is one line of ';' bringing the file to exactly maxFileBytes, which still loads;
  // one byte more is refused before its contents are read.
  IniFile atLimit(head + QByteArray(ConnectionSettings::maxFileBytes - head.size(), ';'), ownerOnly);
  EXPECT_EQ(ConnectionSettings::load(atLimit.path()).server, QStringLiteral("sap01"));
  IniFile overLimit(head + QByteArray(ConnectionSettings::maxFileBytes - head.size() + 1, ';'), ownerOnly);
  EXPECT_EQ(loadError(overLimit.path()),
            QStringLiteral("The settings file %1 cannot be read: it is larger than 1 MiB").arg(overLimit.path()));
}

TEST(ConnectionSettings, ConfigPathComesFromTheEnvironmentFirst) {
  qputenv("GUIAS_CONFIG", "/tmp/elsewhere.ini");
  // GUIAS_CONFIG wins when set; without it, the default path ends in guias/guias.ini.
  EXPECT_EQ(ConnectionSettings::defaultPath(), QStringLiteral("/tmp/elsewhere.ini"));
  qunsetenv("GUIAS_CONFIG");
  EXPECT_TRUE(ConnectionSettings::defaultPath().endsWith(QStringLiteral("/guias/guias.ini")));
}

}  // namespace

}  // namespace guias

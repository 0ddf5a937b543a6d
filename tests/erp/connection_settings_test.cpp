#include "erp/connection_settings.h"
#include "erp/database_error.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace guias {

namespace {

// Splits an ODBC connection string into its keys, honouring braces.
QStringList keysOf(const QString& connectionString) {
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
        if (i + 1 < connectionString.size() && connectionString[i + 1] == u'}') {
          ++i;
          continue;
        }
        break;
      }
    }
    const int semi = connectionString.indexOf(u';', i);
    i = semi < 0 ? connectionString.size() : semi + 1;
  }
  return keys;
}

class IniFile {
 public:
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
constexpr QFile::Permissions worldReadable = ownerOnly | QFile::ReadGroup | QFile::ReadOther;

TEST(OdbcEscape, BracesOnlyWhereAValueCouldEndOrOpenAKey) {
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
  const ConnectionSettings s = ConnectionSettings::load(QStringLiteral("/nonexistent/guias.ini"));
  EXPECT_EQ(s.driver, QStringLiteral("FreeTDS"));
  EXPECT_EQ(s.database, QStringLiteral("DOZ_UREDAZERA"));
  EXPECT_EQ(s.port, 1433);
  EXPECT_TRUE(s.server.isEmpty());
  EXPECT_EQ(s.statement, QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode"));
}

TEST(ConnectionSettings, ReadsQuotedValuesWithSeparatorsWhole) {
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
  IniFile ini("[Connection]\nPassword=hunter2\n", worldReadable);
  try {
    ConnectionSettings::load(ini.path());
    FAIL() << "a world-readable password file must be refused";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.message().contains(ini.path()));
    EXPECT_TRUE(e.message().contains(QStringLiteral("0600")));
    EXPECT_FALSE(e.message().contains(QStringLiteral("hunter2")));
  }
}

TEST(ConnectionSettings, PermissionsMatterOnlyWhenTheFileHoldsAPassword) {
  IniFile open("[Connection]\nServer=sap01\n", worldReadable);
  EXPECT_EQ(ConnectionSettings::load(open.path()).server, QStringLiteral("sap01"));
  IniFile privateValue("[Connection]\nPassword=hunter2\n", ownerOnly);
  EXPECT_EQ(ConnectionSettings::load(privateValue.path()).password, QStringLiteral("hunter2"));
}

TEST(ConnectionSettings, EnvironmentPasswordStandsInForTheFile) {
  IniFile ini("[Connection]\nPassword=from-file\n", ownerOnly);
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

TEST(ConnectionSettings, PortIsANumberFrom1To65535) {
  for (const auto& [text, port] :
       std::vector<std::pair<QByteArray, int>>{{"1", 1}, {"65535", 65535}, {" 1434 ", 1434}}) {
    IniFile ini("[Connection]\nPort=" + text + "\n", ownerOnly);
    EXPECT_EQ(ConnectionSettings::load(ini.path()).port, port) << text.constData();
  }
  for (const QByteArray& text : {"0", "65536", "99999", "-1", "abc", "14 33", "1433.0", ""}) {
    IniFile ini("[Connection]\nPort=" + text + "\n", ownerOnly);
    EXPECT_EQ(loadError(ini.path()), QStringLiteral("The setting Connection/Port in the settings file %1 must be a "
                                                    "number from 1 to 65535, not \"%2\"")
                                         .arg(ini.path(), QString::fromLatin1(text.trimmed())));
  }
}

TEST(ConnectionSettings, AFileOverOneMegabyteIsRefusedUnread) {
  const QByteArray head = "[Connection]\nServer=sap01\n";
  IniFile atLimit(head + QByteArray(ConnectionSettings::maxFileBytes - head.size(), ';'), ownerOnly);
  EXPECT_EQ(ConnectionSettings::load(atLimit.path()).server, QStringLiteral("sap01"));
  IniFile overLimit(head + QByteArray(ConnectionSettings::maxFileBytes - head.size() + 1, ';'), ownerOnly);
  // A device that never ends is refused the same way.
  for (const QString& path : {overLimit.path(), QStringLiteral("/dev/zero")})
    EXPECT_EQ(loadError(path),
              QStringLiteral("The settings file %1 is larger than 1 MB; settings take a few lines").arg(path));
}

TEST(ConnectionSettings, ConfigPathComesFromTheEnvironmentFirst) {
  qputenv("GUIAS_CONFIG", "/tmp/elsewhere.ini");
  EXPECT_EQ(ConnectionSettings::defaultPath(), QStringLiteral("/tmp/elsewhere.ini"));
  qunsetenv("GUIAS_CONFIG");
  EXPECT_TRUE(ConnectionSettings::defaultPath().endsWith(QStringLiteral("/guias/guias.ini")));
}

}  // namespace

}  // namespace guias

#include "erp/connection_settings.h"
#include "erp/database_error.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Splits an ODBC connection string into its keys, honouring braces.
QStringList KeysOf(const QString& ConnectionString) {
  QStringList Keys;
  int I = 0;
  while (I < ConnectionString.size()) {
    const int Eq = ConnectionString.indexOf(u'=', I);
    if (Eq < 0) break;
    Keys << ConnectionString.mid(I, Eq - I);
    I = Eq + 1;
    if (I < ConnectionString.size() && ConnectionString[I] == u'{') {
      for (++I; I < ConnectionString.size(); ++I) {
        if (ConnectionString[I] != u'}') continue;
        if (I + 1 < ConnectionString.size() && ConnectionString[I + 1] == u'}') { ++I; continue; }
        break;
      }
    }
    const int Semi = ConnectionString.indexOf(u';', I);
    I = Semi < 0 ? ConnectionString.size() : Semi + 1;
  }
  return Keys;
}

class TIniFile {
public:
  TIniFile(const QByteArray& Text, QFile::Permissions Permissions) {
    QFile F(Path());
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
    F.close();
    F.setPermissions(Permissions);
  }
  QString Path() const { return FDir.filePath(QStringLiteral("guias.ini")); }

private:
  QTemporaryDir FDir;
};

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions WorldReadable = OwnerOnly | QFile::ReadGroup | QFile::ReadOther;

TEST(OdbcEscape, BracesOnlyWhereAValueCouldEndOrOpenAKey) {
  const std::vector<std::pair<QString, QString>> Cases = {
      {"plain", "plain"},
      {"with=equals", "with=equals"},
      {"se;cret", "{se;cret}"},
      {"{open", "{{open}"},
      {"clo}se", "{clo}}se}"},
      {" padded ", "{ padded }"},
      {"", ""},
  };
  for (const auto& [Value, Escaped] : Cases) EXPECT_EQ(OdbcEscape(Value), Escaped) << Value.toStdString();
}

TEST(ConnectionString, NoSettingCanAddOrOverrideAKey) {
  TConnectionSettings S;
  S.Server = QStringLiteral("sap;Driver={evil}");
  S.User = QStringLiteral("u}ser");
  S.Password = QStringLiteral("x;Database=master");
  S.Workstation = QStringLiteral("{PC}=1");
  const QStringList Keys = KeysOf(S.OdbcConnectionString());
  EXPECT_EQ(Keys, (QStringList{"DRIVER", "Server", "Port", "Database", "UID", "PWD", "WSID", "APP", "ClientCharset",
                               "TDS_Version", "Encryption", "PacketSize", "Timeout"}));
  EXPECT_TRUE(S.OdbcConnectionString().contains(QStringLiteral("PWD={x;Database=master};")));
}

TEST(ConnectionSettings, MissingFileMeansEveryDefault) {
  const TConnectionSettings S = TConnectionSettings::Load(QStringLiteral("/nonexistent/guias.ini"));
  EXPECT_EQ(S.Driver, QStringLiteral("FreeTDS"));
  EXPECT_EQ(S.Database, QStringLiteral("DOZ_UREDAZERA"));
  EXPECT_EQ(S.Port, 1433);
  EXPECT_TRUE(S.Server.isEmpty());
  EXPECT_EQ(S.Statement, QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode"));
}

TEST(ConnectionSettings, ReadsQuotedValuesWithSeparatorsWhole) {
  TIniFile Ini("[Connection]\nServer=sap01\\B1 ; a comment\nPassword=\"a;b,c\\d\"\"e\"\nUser=DOM\\ana,luis\n"
               "[Query]\nStatement=\"SELECT ItemCode, ItemName, CodeBars FROM OITM\"\n",
               OwnerOnly);
  const TConnectionSettings S = TConnectionSettings::Load(Ini.Path());
  EXPECT_EQ(S.Server, QStringLiteral("sap01\\B1"));
  EXPECT_EQ(S.Password, QStringLiteral("a;b,c\\d\"e"));
  EXPECT_EQ(S.User, QStringLiteral("DOM\\ana,luis"));
  EXPECT_EQ(S.Statement, QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM"));
}

TEST(ConnectionSettings, APasswordReadableByOthersIsRefusedWithoutShowingIt) {
  TIniFile Ini("[Connection]\nPassword=hunter2\n", WorldReadable);
  try {
    TConnectionSettings::Load(Ini.Path());
    FAIL() << "a world-readable password file must be refused";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(Ini.Path()));
    EXPECT_TRUE(E.Message().contains(QStringLiteral("0600")));
    EXPECT_FALSE(E.Message().contains(QStringLiteral("hunter2")));
  }
}

TEST(ConnectionSettings, PermissionsMatterOnlyWhenTheFileHoldsAPassword) {
  TIniFile Open("[Connection]\nServer=sap01\n", WorldReadable);
  EXPECT_EQ(TConnectionSettings::Load(Open.Path()).Server, QStringLiteral("sap01"));
  TIniFile Private("[Connection]\nPassword=hunter2\n", OwnerOnly);
  EXPECT_EQ(TConnectionSettings::Load(Private.Path()).Password, QStringLiteral("hunter2"));
}

TEST(ConnectionSettings, EnvironmentPasswordStandsInForTheFile) {
  TIniFile Ini("[Connection]\nPassword=from-file\n", OwnerOnly);
  qputenv("GUIAS_PASSWORD", "from-env");
  const TConnectionSettings S = TConnectionSettings::Load(Ini.Path());
  qunsetenv("GUIAS_PASSWORD");
  EXPECT_EQ(S.Password, QStringLiteral("from-env"));
}

TEST(ConnectionSettings, ConfigPathComesFromTheEnvironmentFirst) {
  qputenv("GUIAS_CONFIG", "/tmp/elsewhere.ini");
  EXPECT_EQ(TConnectionSettings::DefaultPath(), QStringLiteral("/tmp/elsewhere.ini"));
  qunsetenv("GUIAS_CONFIG");
  EXPECT_TRUE(TConnectionSettings::DefaultPath().endsWith(QStringLiteral("/guias/guias.ini")));
}

}  // namespace

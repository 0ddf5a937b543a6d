// guias-print under faults: settings files it cannot use, values with the
// connection string's separators, and a printer that refuses the job. A fault
// gives its exit code and a message on stderr, and never the password.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/private_cups.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/tds_server.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Readable QStrings in failure messages.
void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }

namespace {

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

QString WriteIni(const QTemporaryDir& Dir, const QByteArray& Text, QFile::Permissions Permissions = OwnerOnly) {
  const QString Path = Dir.filePath(QStringLiteral("guias.ini"));
  QFile Ini(Path);
  EXPECT_TRUE(Ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Ini.write(Text);
  Ini.close();
  Ini.setPermissions(Permissions);
  return Path;
}

TEST(GuiasPrintSettings, AFileItCannotUseEndsWithCodeTwoAndSaysWhy) {
  const QString Password = QStringLiteral("Sésamo;{ábrete}=1");
  const QByteArray WithPassword = "[Connection]\nServer=127.0.0.1\nUser=sa\nPassword=\"" + Password.toUtf8() + "\"\n";
  struct TCase {
    const char* Name;
    std::function<QString(const QTemporaryDir&)> Make;
    QString Says;  // %1: the file
  };
  const TCase Cases[] = {
      {"no file", [](const QTemporaryDir& D) { return D.filePath(QStringLiteral("absent.ini")); },
       QStringLiteral("Unable to connect")},
      {"a folder in its place",
       [](const QTemporaryDir& D) {
         const QString Path = D.filePath(QStringLiteral("guias.ini"));
         QDir().mkpath(Path);
         return Path;
       },
       QStringLiteral("The settings file %1 cannot be read.")},
      {"a password others can read",
       [&](const QTemporaryDir& D) { return WriteIni(D, WithPassword, OwnerOnly | QFile::ReadGroup | QFile::ReadOther); },
       QStringLiteral("can be read by other users; allow only its owner to read it (chmod 0600 %1)")},
      {"a password no connection string can carry", [&](const QTemporaryDir& D) { return WriteIni(D, WithPassword); },
       QStringLiteral("The setting Connection/Password cannot be passed to the ODBC driver")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QTemporaryDir Dir;
    const QString Path = Case.Make(Dir);
    const TRun Run = GuiasPrint({QStringLiteral("A-1"), QStringLiteral("--pdf"), Dir.filePath(QStringLiteral("out.pdf"))}, Path);
    EXPECT_EQ(Run.ExitCode, 2) << Run.Err.toStdString();
    EXPECT_TRUE(Run.Err.contains(Case.Says.arg(Path))) << Run.Err.toStdString();
    EXPECT_FALSE(Run.Err.contains(Password) || Run.Out.contains(Password));
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("out.pdf"))));
  }
}

TEST(GuiasPrintSettings, ValuesWithSeparatorsReachTheServerWhole) {
  TTdsServer::TOptions Options;
  Options.User = QStringLiteral("almacén=3");
  Options.Password = QStringLiteral("Cl;a{ve=1 ;x");
  Options.Rows = {{"A-1", QStringLiteral("Uno"), "1"}};
  TTdsServer Server(Options);
  ASSERT_TRUE(Server.Started());
  QTemporaryDir Dir;
  const QString Path = WriteIni(Dir, "[Connection]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" + QByteArray::number(Server.Port()) +
                                         "\nEncrypt=off\nDatabase=\"SBO;{ALM\"\nUser=almacén=3\nPassword=\"Cl;a{ve=1 ;x\"\n"
                                         "Workstation=PC}3{=x\n");
  const QString Pdf = Dir.filePath(QStringLiteral("out.pdf"));
  const TRun Run = GuiasPrint({QStringLiteral("A-1"), QStringLiteral("--pdf"), Pdf}, Path);
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err.toStdString();
  ASSERT_EQ(Server.Logins().size(), 1u);
  const QJsonObject Login = Server.Logins()[0];
  EXPECT_TRUE(Login.value("password_ok").toBool());
  EXPECT_EQ(Login.value("database").toString(), QStringLiteral("SBO;{ALM"));
  EXPECT_EQ(Login.value("hostname").toString(), QStringLiteral("PC}3{=x"));
  EXPECT_TRUE(QFile::exists(Pdf));
}

TEST(GuiasPrintFaults, APrinterThatRefusesTheJobEndsWithCodeThree) {
  if (!TPrivateCups::Available()) GTEST_SKIP() << "cupsd is not installed";
  TPrivateCups& Cups = SharedPrivateCups();
  Cups.AddQueue(QStringLiteral("cli-refusing"));
  Cups.SetDefault(QStringLiteral("cli-refusing"));
  Cups.RejectJobs(QStringLiteral("cli-refusing"));
  TSqliteFixture Db({{"A-1", "Uno", "1"}});
  const TRun Run = GuiasPrint({QStringLiteral("A-1")}, Db.WriteSettings(), Cups.Server());
  EXPECT_EQ(Run.ExitCode, 3) << Run.Err.toStdString();
  EXPECT_TRUE(Run.Err.contains(QStringLiteral(
      "The printer \"cli-refusing\" did not take the job: Destination \"cli-refusing\" is not accepting jobs.")))
      << Run.Err.toStdString();
  EXPECT_TRUE(Cups.Received(QStringLiteral("cli-refusing")).empty());
}

}  // namespace

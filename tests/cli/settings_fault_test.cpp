// guias-print under faults: settings files it cannot use, values with the
// connection string's separators, and a printer that refuses the job. A fault
// gives its exit code and a message on stderr, and never the password.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/private_cups.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/tds_server.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace guias {

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

QString writeIni(const QTemporaryDir& dir, const QByteArray& text, QFile::Permissions permissions = ownerOnly) {
  const QString path = dir.filePath(QStringLiteral("guias.ini"));
  QFile ini(path);
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write(text);
  ini.close();
  ini.setPermissions(permissions);
  return path;
}

TEST(GuiasPrintSettings, AFileItCannotUseEndsWithCodeTwoAndSaysWhy) {
  const QString password = QStringLiteral("Sésamo;{ábrete}=1");
  const QByteArray withPassword = "[Connection]\nServer=127.0.0.1\nUser=sa\nPassword=\"" + password.toUtf8() + "\"\n";
  struct Case {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make;
    QString says;  // %1: the file
  };
  const Case cases[] = {
      {"no file", [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("absent.ini")); },
       QStringLiteral("Unable to connect")},
      {"a folder in its place",
       [](const QTemporaryDir& d) {
         const QString path = d.filePath(QStringLiteral("guias.ini"));
         QDir().mkpath(path);
         return path;
       },
       QStringLiteral("The settings file %1 cannot be read.")},
      {"a password others can read",
       [&](const QTemporaryDir& d) {
         return writeIni(d, withPassword, ownerOnly | QFile::ReadGroup | QFile::ReadOther);
       },
       QStringLiteral("can be read by other users; allow only its owner to read it (chmod 0600 %1)")},
      {"a password no connection string can carry", [&](const QTemporaryDir& d) { return writeIni(d, withPassword); },
       QStringLiteral("The setting Connection/Password cannot be passed to the ODBC driver")},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    QTemporaryDir dir;
    const QString path = testCase.make(dir);
    const ProcessRun run =
        guiasPrint({QStringLiteral("A-1"), QStringLiteral("--pdf"), dir.filePath(QStringLiteral("out.pdf"))}, path);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(testCase.says.arg(path))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(password) || run.out.contains(password));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
  }
}

TEST(GuiasPrintSettings, ValuesWithSeparatorsReachTheServerWhole) {
  TdsServer::Options options;
  options.user = QStringLiteral("almacén=3");
  options.password = QStringLiteral("Cl;a{ve=1 ;x");
  options.rows = {{"A-1", QStringLiteral("Uno"), "1"}};
  TdsServer server(options);
  ASSERT_TRUE(server.started());
  QTemporaryDir dir;
  const QString path =
      writeIni(dir, "[Connection]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" + QByteArray::number(server.port()) +
                        "\nEncrypt=off\nDatabase=\"SBO;{ALM\"\nUser=almacén=3\nPassword=\"Cl;a{ve=1 ;x\"\n"
                        "Workstation=PC}3{=x\n");
  const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
  const ProcessRun run = guiasPrint({QStringLiteral("A-1"), QStringLiteral("--pdf"), pdf}, path);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  ASSERT_EQ(server.logins().size(), 1u);
  const QJsonObject login = server.logins()[0];
  EXPECT_TRUE(login.value("password_ok").toBool());
  EXPECT_EQ(login.value("database").toString(), QStringLiteral("SBO;{ALM"));
  EXPECT_EQ(login.value("hostname").toString(), QStringLiteral("PC}3{=x"));
  EXPECT_TRUE(QFile::exists(pdf));
}

TEST(GuiasPrintFaults, APrinterThatRefusesTheJobEndsWithCodeThree) {
  if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups& cups = sharedPrivateCups();
  cups.addQueue(QStringLiteral("cli-refusing"));
  cups.setDefault(QStringLiteral("cli-refusing"));
  cups.rejectJobs(QStringLiteral("cli-refusing"));
  SqliteFixture db({{"A-1", "Uno", "1"}});
  const ProcessRun run = guiasPrint({QStringLiteral("A-1")}, db.writeSettings(), cups.server());
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral(
      "The printer \"cli-refusing\" did not take the job: Destination \"cli-refusing\" is not accepting jobs.")))
      << run.err.toStdString();
  EXPECT_TRUE(cups.received(QStringLiteral("cli-refusing")).empty());
}

}  // namespace

}  // namespace guias

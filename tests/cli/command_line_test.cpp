#include "tests/cli/guias_print_runner.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace guias {

namespace {

// Sets (or, with a null Value, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value)
      : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name)) {
    if (value)
      qputenv(name, value);
    else
      qunsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had)
      qputenv(m_name, m_old);
    else
      qunsetenv(m_name);
  }

 private:
  const char* m_name;
  QByteArray m_old;
  bool m_had;
};

}  // namespace

TEST(GuiasPrintCommandLine, VersionAnswersWithTheProgramAndItsVersion) {
  const ProcessRun run = guiasPrint({QStringLiteral("--version")}, QStringLiteral("/nonexistent.ini"));
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^guias-print \\d+\\.\\d+(\\.\\d+)?\\n$")).match(run.out).hasMatch())
      << run.out.toStdString();
  EXPECT_EQ(run.err, QString());
}

TEST(GuiasPrintCommandLine, UsageLineNamesTheProgramWithoutItsFolder) {
  const ProcessRun bad = guiasPrint({QStringLiteral("--no-such-option")}, QStringLiteral("/nonexistent.ini"));
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.err.contains(QStringLiteral("\nUsage: guias-print [options] ITEMCODE...\n")))
      << bad.err.toStdString();
  const ProcessRun help = guiasPrint({QStringLiteral("--help")}, QStringLiteral("/nonexistent.ini"));
  EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: guias-print [options] ITEMCODE...\n")))
      << help.out.toStdString();
}

// Help offers only what works: Qt's --help-all, whose window options mean
// nothing here, is neither listed nor taken.
TEST(GuiasPrintCommandLine, HelpListsNoOptionItDoesNotTake) {
  const ProcessRun help = guiasPrint({QStringLiteral("-h")}, QStringLiteral("/nonexistent.ini"));
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains(QStringLiteral("--list-printers"))) << help.out.toStdString();
  EXPECT_FALSE(help.out.contains(QStringLiteral("--help-all"))) << help.out.toStdString();
  const ProcessRun all = guiasPrint({QStringLiteral("--help-all")}, QStringLiteral("/nonexistent.ini"));
  EXPECT_EQ(all.exitCode, 1);
  EXPECT_TRUE(all.err.startsWith(QStringLiteral("guias-print: Unknown option 'help-all'"))) << all.err.toStdString();
}

// Labels need fonts, not a screen: with no platform named, a display that is
// not there (a stale ssh -X, a cron job) does not stop guias-print.
TEST(GuiasPrintCommandLine, RunsWhereTheDisplayIsGone) {
  QTemporaryDir dir;
  const QString display = QStringLiteral(":7391");
  ASSERT_FALSE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X7391"))) << "display " << display.toStdString();
  const QStringList noScreen = {QStringLiteral("QT_QPA_PLATFORM="), QStringLiteral("DISPLAY=") + display,
                                QStringLiteral("WAYLAND_DISPLAY=") + dir.filePath(QStringLiteral("wayland-0"))};
  const ProcessRun version =
      guiasPrint({QStringLiteral("--version")}, QStringLiteral("/nonexistent.ini"), {}, {}, noScreen);
  EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
  const ProcessRun label =
      guiasPrint({QStringLiteral("--values"), QStringLiteral("ItemCode=A-1;ItemName=Tornillo;CodeBars=A1"),
                  QStringLiteral("--png"), dir.filePath(QStringLiteral("label"))},
                 QStringLiteral("/nonexistent.ini"), {}, {}, noScreen);
  EXPECT_EQ(label.exitCode, 0) << label.err.toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("label-1.png"))));
}

// --version, --help and a bad argument answer without starting a platform, so
// even one that cannot start (xcb with no display) does not stop them.
TEST(GuiasPrintCommandLine, AnswersWithoutAPlatform) {
  const QStringList noPlatform = {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:7391")};
  struct Case {
    QStringList arguments;
    int exitCode;
    QString out, errStart;
  } const cases[] = {
      {{QStringLiteral("--version")}, 0, QStringLiteral("guias-print "), {}},
      {{QStringLiteral("--help")}, 0, QStringLiteral("Usage: guias-print [options] ITEMCODE...\n"), {}},
      {{QStringLiteral("--copies"), QStringLiteral("0"), QStringLiteral("A-1")},
       1,
       {},
       QStringLiteral("guias-print: --copies must be a whole number from 1 to 1000000, not '0'\n"
                      "Usage: guias-print [options] ITEMCODE...\n")},
  };
  for (const Case& c : cases) {
    const ProcessRun run = guiasPrint(c.arguments, QStringLiteral("/nonexistent.ini"), {}, {}, noPlatform);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString() << ": " << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
    EXPECT_EQ(run.err, c.errStart) << c.arguments.join(u' ').toStdString();
  }
}

// Qt's own options stay Qt's: "-platform offscreen" is not "-p latform" (a
// printer beside --png), with one dash or two, before the options or after.
TEST(GuiasPrintCommandLine, QtsOwnOptionsAreTakenByQt) {
  QTemporaryDir dir;
  const QStringList label = {QStringLiteral("--values"), QStringLiteral("ItemCode=A-1;ItemName=Tornillo;CodeBars=A1"),
                             QStringLiteral("--png"), dir.filePath(QStringLiteral("label"))};
  const QStringList lines[] = {QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} + label,
                               label + QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen")},
                               label + QStringList{QStringLiteral("-style=fusion")}};
  for (const QStringList& arguments : lines) {
    QFile::remove(dir.filePath(QStringLiteral("label-1.png")));
    const ProcessRun run = guiasPrint(arguments, QStringLiteral("/nonexistent.ini"));
    EXPECT_EQ(run.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("label-1.png")))) << arguments.join(u' ').toStdString();
  }
}

// A database that cannot be opened fails both the connection and the query's
// own attempt with the same words: the user reads them once, behind the name.
TEST(GuiasPrintCommandLine, AnErrorIsPrintedOnceBehindTheProgramsName) {
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("guias.ini"));
  QFile ini(config);
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Connection]\nDriver=SQLite\nFile=/nonexistent/company.sqlite\n");
  ini.close();
  const ProcessRun run = guiasPrint({QStringLiteral("A-1")}, config);
  EXPECT_EQ(run.exitCode, 2);
  const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
  EXPECT_TRUE(lines.front().startsWith(QStringLiteral("guias-print: "))) << run.err.toStdString();
}

// Qt's own warnings (here: no runtime folder) stay off the user's terminal
// unless GUIAS_DEBUG asks for them.
TEST(GuiasPrintCommandLine, QtWarningsReachTheTerminalOnlyWhenDebugging) {
  QTemporaryDir dir;
  ScopedEnv noRuntimeFolder("XDG_RUNTIME_DIR", nullptr);
  const QStringList arguments = {QStringLiteral("--values"),
                                 QStringLiteral("ItemCode=A-1;ItemName=Tornillo;CodeBars=A1"), QStringLiteral("--png"),
                                 dir.filePath(QStringLiteral("label"))};
  {
    ScopedEnv debug("GUIAS_DEBUG", nullptr);
    const ProcessRun quiet = guiasPrint(arguments, QStringLiteral("/nonexistent.ini"));
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_EQ(quiet.err, QString());
  }
  ScopedEnv debug("GUIAS_DEBUG", "1");
  const ProcessRun debugging = guiasPrint(arguments, QStringLiteral("/nonexistent.ini"));
  EXPECT_EQ(debugging.exitCode, 0) << debugging.err.toStdString();
  EXPECT_TRUE(debugging.err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << debugging.err.toStdString();
}

}  // namespace guias

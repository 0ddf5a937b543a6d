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

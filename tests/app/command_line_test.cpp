#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>

namespace guias {

namespace {

struct Answer {
  int exitCode = -1;
  QString out;
};

// The real window executable with Argument, on a terminal without any display.
Answer runWithoutDisplay(const QString& argument) {
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QLatin1String(name));
  run.setProcessEnvironment(env);
  run.start(qEnvironmentVariable("GUIAS_BINARY_DIR") + QStringLiteral("/app/guias"), {argument});
  if (!run.waitForFinished(30000)) {
    run.kill();
    run.waitForFinished();
    return {};
  }
  return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1,
          QString::fromUtf8(run.readAllStandardOutput())};
}

}  // namespace

// --version and --help answer on the terminal and end, without a display and
// without opening the window.
TEST(WindowCommandLine, VersionAndHelpAnswerWithoutOpeningTheWindow) {
  const Answer version = runWithoutDisplay(QStringLiteral("--version"));
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^guias \\d+\\.\\d+(\\.\\d+)?\\n$")).match(version.out).hasMatch())
      << version.out.toStdString();

  const Answer help = runWithoutDisplay(QStringLiteral("--help"));
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: guias\n"))) << help.out.toStdString();
}

}  // namespace guias

#include "tests/support/process_runner.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

namespace guias {

namespace {

// The real window executable with Argument, on a terminal without any display.
ProcessRun runWithoutDisplay(const QString& argument) {
  ProcessSetup setup;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    setup.environment.remove(QLatin1String(name));
  return runProcess(qEnvironmentVariable("GUIAS_BINARY_DIR") + QStringLiteral("/app/guias"), {argument},
                    std::chrono::seconds(30), setup);
}

}  // namespace

// --version and --help answer on the terminal and end, without a display and
// without opening the window.
TEST(WindowCommandLine, VersionAndHelpAnswerWithoutOpeningTheWindow) {
  const ProcessRun version = runWithoutDisplay(QStringLiteral("--version"));
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^guias \\d+\\.\\d+(\\.\\d+)?\\n$")).match(version.out).hasMatch())
      << version.out.toStdString();

  const ProcessRun help = runWithoutDisplay(QStringLiteral("--help"));
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: guias\n"))) << help.out.toStdString();
}

}  // namespace guias

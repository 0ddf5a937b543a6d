#include "tests/cli/guias_print_runner.h"

#include <QProcess>

TRun GuiasPrint(const QStringList& Arguments, const QString& Config, const QString& CupsServer) {
  QProcess Process;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("GUIAS_CONFIG"), Config);
  Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  Env.remove(QStringLiteral("GUIAS_PASSWORD"));
  if (!CupsServer.isEmpty()) Env.insert(QStringLiteral("CUPS_SERVER"), CupsServer);
  Process.setProcessEnvironment(Env);
  Process.start(qEnvironmentVariable("GUIAS_BINARY_DIR") + QStringLiteral("/cli/guias-print"), Arguments);
  if (!Process.waitForFinished(120000)) Process.kill();
  Process.waitForFinished();
  return {Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1,
          QString::fromUtf8(Process.readAllStandardOutput()), QString::fromUtf8(Process.readAllStandardError())};
}

#include "tests/cli/guias_print_runner.h"

#include <QProcess>

namespace guias {

ProcessRun guiasPrint(const QStringList& arguments, const QString& config, const QString& cupsServer,
                      const std::function<void()>& inChild, const QStringList& environment) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("GUIAS_CONFIG"), config);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  for (const char* name : {"GUIAS_PASSWORD", "LPDEST", "PRINTER"}) env.remove(QLatin1String(name));
  for (const QString& variable : environment) env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
  if (!cupsServer.isEmpty()) env.insert(QStringLiteral("CUPS_SERVER"), cupsServer);
  process.setProcessEnvironment(env);
  if (inChild) process.setChildProcessModifier(inChild);
  process.start(qEnvironmentVariable("GUIAS_BINARY_DIR") + QStringLiteral("/cli/guias-print"), arguments);
  if (!process.waitForFinished(120000)) process.kill();
  process.waitForFinished();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace guias

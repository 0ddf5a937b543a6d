/*
 * Runs the real guias-print for the command-line tests. guiasPrint builds the child's environment
 * with guiasPrintEnvironment, finds the program with guiasPrintProgram and starts it through
 * runProcess with the fixed time-out. It passes any inChild function through the setup so it runs
 * in the child before the program starts. boundHostileRun is one such function: it sets processor,
 * address-space and wall-clock limits that the child inherits across exec.
 */
#include "tests/cli/guias_print_runner.h"

#include <sys/resource.h>
#include <unistd.h>

namespace guias {

// The directory comes only from GUIAS_BINARY_DIR; when that variable is unset the result is the
// bare "/cli/guias-print".
QString guiasPrintProgram() { return qEnvironmentVariable("GUIAS_BINARY_DIR") + QStringLiteral("/cli/guias-print"); }

QProcessEnvironment guiasPrintEnvironment(const QString& config, const QString& cupsServer,
                                          const QStringList& environment) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("GUIAS_CONFIG"), config);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // These are removed before the caller's list is applied, so a test can still set one of them on
  // purpose through environment.
  for (const char* name : {"GUIAS_PASSWORD", "LPDEST", "PRINTER"}) env.remove(QLatin1String(name));
  // Each entry splits at its first '=': "A=b=c" sets A to "b=c", and an entry with no '=' sets its
  // name to an empty value.
  for (const QString& variable : environment) env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
  // This is set after the caller's list, so a non-empty cupsServer wins over a CUPS_SERVER given
  // in environment.
  if (!cupsServer.isEmpty()) env.insert(QStringLiteral("CUPS_SERVER"), cupsServer);
  return env;
}

ProcessRun guiasPrint(const QStringList& arguments, const QString& config, const QString& cupsServer,
                      const std::function<void()>& inChild, const QStringList& environment) {
  ProcessSetup setup;
  setup.environment = guiasPrintEnvironment(config, cupsServer, environment);
  setup.inChild = inChild;
  // The run is killed after guiasPrintTimeOut (120 s) and then reports exit code -1.
  return runProcess(guiasPrintProgram(), arguments, guiasPrintTimeOut, setup);
}

void boundHostileRun() {
#if defined(__SANITIZE_ADDRESS__)
  constexpr rlim_t processorSeconds = 20;
#else
  // Soft and hard limits are set equal, so the child cannot raise them again. Past 5 s of
  // processor time the kernel signals the process.
  constexpr rlim_t processorSeconds = 5;
  constexpr rlim_t addressSpaceBytes = 512ull * 1024 * 1024;
  const rlimit space{addressSpaceBytes, addressSpaceBytes};
  // Under AddressSanitizer this block is skipped, because its shadow memory alone would pass 512
  // MiB.
  setrlimit(RLIMIT_AS, &space);
#endif
  const rlimit processor{processorSeconds, processorSeconds};
  setrlimit(RLIMIT_CPU, &processor);
  // The pending alarm survives exec, so SIGALRM ends a run that blocks for 60 s of wall time even
  // while it uses no processor time.
  alarm(60);
}

}  // namespace guias

/*
 * Wraps a QProcess so that a test starts a program with its setup, feeds its standard input and
 * closes it at once, then ends it in one of two ways. finish waits with a bound and kills it on
 * time-out; stop kills it at once. Both go through kill, which waits for the killed process to be
 * gone, and then collect reads the exit code and both output streams.
 */
#include "tests/support/process_runner.h"

namespace guias {

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments, const ProcessSetup& setup) {
  m_process.setProcessEnvironment(setup.environment);
  if (!setup.workingDirectory.isEmpty()) m_process.setWorkingDirectory(setup.workingDirectory);
  // The modifier runs in the child between fork and exec, and must be set before start to apply to
  // this run.
  if (setup.inChild) m_process.setChildProcessModifier(setup.inChild);
  m_process.start(program, arguments);
  if (!setup.input.isEmpty()) m_process.write(setup.input);
  // Standard input is closed even when nothing was written, so a program that reads to the end of
  // its input stops instead of waiting.
  m_process.closeWriteChannel();
}

ChildProcess::~ChildProcess() { kill(); }

bool ChildProcess::running() const { return m_process.state() != QProcess::NotRunning; }

qint64 ChildProcess::processId() const { return m_process.processId(); }

ProcessRun ChildProcess::finish(std::chrono::milliseconds timeOut) {
  // A process that has already ended counts as ended without waiting; the millisecond count is cut
  // to the int that QProcess takes.
  const bool ended = !running() || m_process.waitForFinished(static_cast<int>(timeOut.count()));
  if (!ended) kill();
  return collect(!ended);
}

ProcessRun ChildProcess::stop() {
  kill();
  return collect(false);
}

void ChildProcess::kill() {
  if (!running()) return;
  m_process.kill();
  // Waits without bound after the kill, so that collect sees the final exit status and all the
  // output.
  m_process.waitForFinished(-1);
}

ProcessRun ChildProcess::collect(bool timedOut) {
  ProcessRun run;
  run.timedOut = timedOut;
  // A crash, a kill or a failed start leaves exitCode at -1, since QProcess's exit code carries no
  // meaning then.
  if (m_process.exitStatus() == QProcess::NormalExit && m_process.error() != QProcess::FailedToStart)
    run.exitCode = m_process.exitCode();
  run.output = m_process.readAllStandardOutput();
  run.out = QString::fromUtf8(run.output);
  run.err = QString::fromUtf8(m_process.readAllStandardError());
  return run;
}

ProcessRun runProcess(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeOut,
                      const ProcessSetup& setup) {
  return ChildProcess(program, arguments, setup).finish(timeOut);
}

}  // namespace guias

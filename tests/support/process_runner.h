#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace guias {

// How a test starts a program: its whole environment (the test's own unless
// given), its working folder, what it reads on standard input (closed after
// it), and what runs in the child between fork and exec (only
// async-signal-safe calls there: a limit, a signal's disposition, an identity).
struct ProcessSetup {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QString workingDirectory;
  QByteArray input;
  std::function<void()> inChild;
};

// How a run ended and what it wrote.
struct ProcessRun {
  int exitCode = -1;      // -1 when a signal ended it: a crash, a kill, the time-out
  bool timedOut = false;  // still running at the time-out, and killed then
  QByteArray output;      // standard output as written
  QString out, err;       // standard output and standard error read as UTF-8
};

// A program a test started and may watch while it runs; killed if it is still
// running when dropped. Every wait has a bound: the time-out the test gives.
class ChildProcess {
 public:
  ChildProcess(const QString& program, const QStringList& arguments, const ProcessSetup& setup = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() const;
  qint64 processId() const;
  // Waits for its end, at most TimeOut, and kills it after that.
  ProcessRun finish(std::chrono::milliseconds timeOut);
  // Kills it now, if it still runs.
  ProcessRun stop();

 private:
  void kill();
  ProcessRun collect(bool timedOut);
  QProcess m_process;
};

// Runs Program with Arguments to its end, or kills it after TimeOut.
ProcessRun runProcess(const QString& program, const QStringList& arguments, std::chrono::milliseconds timeOut,
                      const ProcessSetup& setup = {});

}  // namespace guias

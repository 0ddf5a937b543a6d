#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

class TJobListener;

// A CUPS scheduler of our own for the tests: its own ServerRoot, spool and logs
// under a temporary folder, listening on 127.0.0.1 at a free port, found by
// every CUPS client of this process through CUPS_SERVER. Its queues print to
// socket://127.0.0.1:<port>, where a listener of ours keeps each job as a
// network label printer would receive it. Everything it starts stops with it.
//
// CUPS clients remember the server they first talked to, so start it before
// anything in the process asks CUPS for printers.
class TPrivateCups {
public:
  // Starts the scheduler; throws std::runtime_error with the reason and the
  // scheduler's log when it does not come up.
  TPrivateCups();
  ~TPrivateCups();
  TPrivateCups(const TPrivateCups&) = delete;
  TPrivateCups& operator=(const TPrivateCups&) = delete;

  // Whether cupsd and lpadmin are installed.
  static bool Available();

  QString Server() const;
  // Adds an enabled queue; an empty Driver makes a raw queue, otherwise a
  // driver URI such as "drv:///sample.drv/zebra.ppd".
  void AddQueue(const QString& Name, const QString& Driver = {});
  void SetDefault(const QString& Name);
  // The jobs Name's device has received so far, in order of arrival.
  std::vector<QByteArray> Received(const QString& Name) const;
  // Waits until Name's device has received Count jobs in all, at most
  // TimeoutMs; returns what it has by then.
  std::vector<QByteArray> WaitForJobs(const QString& Name, size_t Count, int TimeoutMs = 60000) const;
  // The scheduler's error log, for failure messages.
  QString Log() const;

  // Faults on cue. The scheduler can be stopped and started again on the same
  // port (queues and devices stay; clients reconnect by themselves); a queue
  // can be deleted, made to refuse jobs, or stopped so that it holds them.
  void StopScheduler();
  void StartScheduler();
  bool SchedulerRunning() const { return FScheduler > 0; }
  void RemoveQueue(const QString& Name);
  void RejectJobs(const QString& Name);
  void AcceptJobs(const QString& Name);
  void DisableQueue(const QString& Name);
  void EnableQueue(const QString& Name);

private:
  void WriteConfiguration();
  void WaitUntilListening();
  void RunClient(const QStringList& Arguments) const;
  void RunTool(const char* Name, const QStringList& Arguments) const;
  void Stop();

  QTemporaryDir FRoot;
  int FPort = 0;
  pid_t FScheduler = -1;
  std::optional<QByteArray> FPreviousServer;
  std::map<QString, std::unique_ptr<TJobListener>> FListeners;
};

// One scheduler for the whole test program, started at first use and stopped at exit.
TPrivateCups& SharedPrivateCups();

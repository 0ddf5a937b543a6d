#pragma once

#include "tests/support/job_listener.h"

#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace guias {

// A CUPS scheduler of our own for the tests: its own ServerRoot, spool and logs
// under a temporary folder, listening on 127.0.0.1 at a free port, found by
// every CUPS client of this process through CUPS_SERVER. Its queues print to
// socket://127.0.0.1:<port>, where a listener of ours keeps each job as a
// network label printer would receive it. Everything it starts stops with it.
//
// CUPS clients remember the server they first talked to, so start it before
// anything in the process asks CUPS for printers.
class PrivateCups {
 public:
  // Starts the scheduler; throws std::runtime_error with the reason and the
  // scheduler's log when it does not come up.
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Whether cupsd and lpadmin are installed.
  static bool available();

  QString server() const;
  // Adds an enabled queue; an empty Driver makes a raw queue, otherwise a
  // driver URI such as "drv:///sample.drv/zebra.ppd". Options are the queue's
  // defaults, as lpadmin -o takes them ("Resolution=300dpi").
  void addQueue(const QString& name, const QString& driver = {}, const QStringList& options = {});
  // Adds an enabled driverless queue (lpadmin -m everywhere) for the IPP
  // printer at Uri, which must answer.
  void addDriverlessQueue(const QString& name, const QString& uri, const QStringList& options = {});
  void setDefault(const QString& name);
  // The jobs Name's device has received so far, in order of arrival.
  std::vector<QByteArray> received(const QString& name) const;
  // Waits until Name's device has received Count jobs in all, at most
  // timeoutMs; returns what it has by then.
  std::vector<QByteArray> waitForJobs(const QString& name, size_t count, int timeoutMs = 60000) const;
  // When each of those jobs arrived, in the same order.
  std::vector<JobArrival> arrivals(const QString& name) const;
  // The scheduler's error log, for failure messages.
  QString log() const;

  // Faults on cue. The scheduler can be stopped and started again on the same
  // port (queues and devices stay; clients reconnect by themselves); a queue
  // can be deleted, made to refuse jobs, or stopped so that it holds them.
  void stopScheduler();
  void startScheduler();
  bool schedulerRunning() const { return m_scheduler > 0; }
  void removeQueue(const QString& name);
  void rejectJobs(const QString& name);
  void acceptJobs(const QString& name);
  void disableQueue(const QString& name);
  void enableQueue(const QString& name);

 private:
  void writeConfiguration();
  void waitUntilListening();
  void runClient(const QStringList& arguments) const;
  void runTool(const char* name, const QStringList& arguments) const;
  void stop();

  QTemporaryDir m_root;
  int m_port = 0;
  pid_t m_scheduler = -1;
  std::optional<QByteArray> m_previousServer;
  std::map<QString, std::unique_ptr<JobListener>> m_listeners;
};

// One scheduler for the whole test program, started at first use and stopped at exit.
PrivateCups& sharedPrivateCups();

}  // namespace guias

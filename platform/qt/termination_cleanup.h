#pragma once

#include <QString>

namespace guias {

// Files that must not outlive the process when it is told to stop: a print
// job's spool holds the labels of the job, and a killed program would leave it
// in the temporary folder. Once installed, SIGTERM, SIGINT, SIGHUP and SIGQUIT
// remove every file (then folder) registered at that moment and then end the process as the
// signal would have (a signal the process was started ignoring stays ignored). The handler only
// calls unlink, sigaction and raise, which are safe in a signal handler.
void installTerminationCleanup();

// Registers a file, or an empty folder once its registered files are gone,
// for removal on those signals for the rest of the process: for files that
// live as long as it does. The file itself is the caller's to remove.
void removeOnTermination(const QString& path);

// Registers a file for removal on those signals while this object lives.
// The file itself is the owner's to remove; remove it before this object goes.
class RemovedOnTermination {
 public:
  explicit RemovedOnTermination(const QString& path);
  ~RemovedOnTermination();
  RemovedOnTermination(const RemovedOnTermination&) = delete;
  RemovedOnTermination& operator=(const RemovedOnTermination&) = delete;

  // False when the path could not be registered (too long, or too many files at once).
  bool registered() const { return m_slot >= 0; }

 private:
  int m_slot = -1;
};

}  // namespace guias

#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace guias {

class JobListener;

// Moves the calling thread, and every thread and process it starts from now
// on, into a network namespace of its own that holds only the loopback
// interface, up. The printers below listen on every address whatever they
// are told; in there, every address is loopback. False, with the reason in
// Why, where the system does not allow it (not root).
bool enterLoopbackNamespace(QString* why);

// A program the tests run in the background, its output in a log file;
// stopped when dropped, and told to stop if the test program dies.
class BackgroundProgram {
 public:
  BackgroundProgram(const QString& program, const QStringList& arguments, const QString& logFile,
                    const QStringList& environment = {});
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool running();
  void stop();

 private:
  pid_t m_pid = -1;
};

// A message bus of our own for the printers' DNS-SD client, which will not
// start without one; found through DBUS_SYSTEM_BUS_ADDRESS, set for this
// process and what it starts.
class PrivateBus {
 public:
  PrivateBus();
  static bool available();

 private:
  QTemporaryDir m_root;
  std::unique_ptr<BackgroundProgram> m_daemon;
};

// An IPP Everywhere printer that takes PWG raster only (black_1 and sgray_8)
// at one resolution, with 100 x 50 mm labels loaded, keeping every document
// it receives in its spool folder.
class EverywherePrinter {
 public:
  explicit EverywherePrinter(int dpi);
  static bool available();

  QString uri() const;
  // The documents received so far, oldest first, once Count have arrived
  // (or TimeoutMs passed).
  QStringList waitForDocuments(int count, int timeoutMs = 60000) const;
  QString log() const;

 private:
  QTemporaryDir m_root;
  int m_port = 0;
  std::unique_ptr<BackgroundProgram> m_server;
};

// A printer application for label printers with one ZPL 203 dpi printer,
// whose device is a socket the test reads.
class LabelPrinterApplication {
 public:
  LabelPrinterApplication();
  ~LabelPrinterApplication();
  static bool available();

  QString uri() const;  // of its printer
  // The jobs that reached its device with labels in them, once Count have.
  std::vector<QByteArray> waitForJobs(size_t count, int timeoutMs = 60000) const;
  void stop();
  QString log() const;

 private:
  void run(const QStringList& arguments) const;

  QTemporaryDir m_root;
  int m_port = 0;
  std::unique_ptr<JobListener> m_device;
  std::unique_ptr<BackgroundProgram> m_server;
};

// The pages of a PWG or Apple raster stream, one image each (Format_Grayscale8,
// black 0), with the resolution in their dots per metre; empty when the
// stream cannot be read.
std::vector<QImage> rasterPages(const QByteArray& stream);

}  // namespace guias

/*
 * Starts real print services as child processes for the tests and decodes what they produce.
 * BackgroundProgram forks and execs a tool with its output in a log file and kills it when
 * dropped. PrivateBus, EverywherePrinter and LabelPrinterApplication each write their
 * configuration into a temporary folder, start their program through BackgroundProgram, then poll
 * until its socket file or TCP port answers, throwing if it never does. Free ports come from
 * letting the kernel pick one on loopback and closing the probe socket before the server binds it.
 * rasterPages turns the PWG or Apple raster documents the IPP printer spools into greyscale
 * images.
 */
#include "tests/support/driverless_printers.h"

#include "tests/support/job_listener.h"

#include <arpa/inet.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace guias {

namespace {

// Only the system binary folders are searched, not PATH; an empty result means the tool is absent,
// which every available() check relies on.
QString tool(const char* name) {
  return QStandardPaths::findExecutable(
      QString::fromLatin1(name),
      {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

// A missing or unreadable file gives an empty string, so log pieces can be joined without checks.
QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// Truncates any existing file; a failed open or write throws, which aborts the constructor that
// called it.
void writeText(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
    throw std::runtime_error(("cannot write " + path).toStdString());
}

// A port on 127.0.0.1 that nothing listens on now.
int freePort() {
  // The kernel chooses the port when binding to port 0; the probe is closed before returning so
  // the server started next can bind the same number.
  int port = 0;
  const int probe = bindLoopback(&port);
  if (probe < 0) throw std::runtime_error("no free port on 127.0.0.1");
  ::close(probe);
  return port;
}

// Waits until something takes connections on Port, at most timeoutMs.
bool waitForListener(int port, int timeoutMs) {
  // Each attempt uses a new socket that is closed at once; only whether connect succeeds is
  // checked and nothing is sent, with 50 ms between tries.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (ok) return true;
    QThread::msleep(50);
  }
  return false;
}

// Read callback for cupsRasterOpenIO: Context is the QByteArray of bytes not consumed yet, and
// each call copies up to Size bytes from its front and removes them, returning 0 once nothing is
// left.
ssize_t readFromBuffer(void* context, unsigned char* data, size_t size) {
  auto& rest = *static_cast<QByteArray*>(context);
  const auto count = static_cast<qsizetype>(std::min<size_t>(size, static_cast<size_t>(rest.size())));
  std::memcpy(data, rest.constData(), static_cast<size_t>(count));
  rest.remove(0, count);
  return count;
}

// One page of Raster under Header as grey, black 0.
QImage readPage(cups_raster_t* raster, const cups_page_header2_t& header) {
  // The image has one byte per pixel whatever the stream's depth; the line buffer holds a whole
  // raster line of cupsBytesPerLine bytes, which can be more than the width needs.
  QImage page(static_cast<int>(header.cupsWidth), static_cast<int>(header.cupsHeight), QImage::Format_Grayscale8);
  std::vector<unsigned char> line(header.cupsBytesPerLine);
  // Two depths are told apart: 1 bit per pixel, unpacked below, and otherwise one byte per pixel
  // taken as it is.
  const bool oneBit = header.cupsBitsPerPixel == 1;
  const bool blackIsOne = header.cupsColorSpace == CUPS_CSPACE_K;
  for (int y = 0; y < page.height(); ++y) {
    // A short read means a truncated page; the null image returned makes rasterPages stop.
    if (cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine) return {};
    uchar* row = page.scanLine(y);
    for (int x = 0; x < page.width(); ++x) {
      // For 1-bit data pixel x is bit 7 - x % 8 of byte x / 8, most significant bit first; for
      // example x = 10 reads bit 5 of byte 1, and a set bit gives 255.
      int grey = oneBit ? ((line[x / 8] >> (7 - x % 8)) & 1) * 255 : line[x];
      // In the K colour space a high value means ink, so it is inverted to get black 0; grey
      // spaces already have 0 as black.
      if (blackIsOne) grey = 255 - grey;
      row[x] = static_cast<uchar>(grey);
    }
  }
  // HWResolution is in dots per inch, and dividing by 0.0254 metres per inch gives dots per metre:
  // 203 dpi becomes qRound(7992.13) = 7992, 300 dpi becomes 11811.
  const int dotsPerMeter = qRound(header.HWResolution[0] / 0.0254);
  page.setDotsPerMeterX(dotsPerMeter);
  page.setDotsPerMeterY(qRound(header.HWResolution[1] / 0.0254));
  return page;
}

// A media-size collection of Width x Length hundredths of a millimetre, as
// ippeveprinter's attribute files write it.
QString mediaSize(int width, int length) {
  // For example mediaSize(10000, 5000) describes 100 x 50 mm.
  return QStringLiteral("{MEMBER integer x-dimension %1 MEMBER integer y-dimension %2}").arg(width).arg(length);
}

}  // namespace

// A new network namespace starts with its loopback interface down, so it must be brought up before
// anything can listen or connect on 127.0.0.1.
bool enterLoopbackNamespace(QString* why) {
  if (::unshare(CLONE_NEWNET) != 0) {
    *why = QStringLiteral("no network namespace of our own: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  // Any datagram socket serves for the interface ioctls; it is closed whether or not they succeed.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The comma expression adds IFF_UP to the flags just read, keeping the others, and writes them
  // back, only when reading them worked.
  const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  if (fd >= 0) ::close(fd);
  if (!up) *why = QStringLiteral("the loopback interface does not come up");
  return up;
}

// Every argument and variable is converted to bytes before fork, so between fork and execv the
// child only makes system calls on memory already prepared.
BackgroundProgram::BackgroundProgram(const QString& program, const QStringList& arguments, const QString& logFile,
                                     const QStringList& environment) {
  // storage owns the bytes argv points into; in the child it stays alive until execv replaces the
  // process.
  std::vector<QByteArray> storage{QFile::encodeName(program)};
  for (const QString& argument : arguments) storage.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& item : storage) argv.push_back(item.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> variables;
  for (const QString& variable : environment) variables.push_back(variable.toLocal8Bit());
  const QByteArray log = QFile::encodeName(logFile);
  // Recorded before fork so the child can tell whether its parent died before the death signal was
  // armed.
  const pid_t parent = ::getpid();
  // In the parent m_pid is the child's pid, or -1 when fork failed, and the constructor returns;
  // only the child goes on.
  m_pid = ::fork();
  if (m_pid != 0) return;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // PR_SET_PDEATHSIG only covers a parent that dies later; if it already died the child has a new
  // parent and leaves with 127 instead of running unsupervised.
  if (::getppid() != parent) ::_exit(127);
  // The variables are added to the inherited environment; putenv keeps the pointers themselves,
  // and variables lives until execv.
  for (QByteArray& variable : variables) ::putenv(variable.data());
  // Opened for appending, so several runs sharing one log, like LabelPrinterApplication's clients,
  // all keep their output; if it cannot be opened the child writes where the parent does.
  const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out >= 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

BackgroundProgram::~BackgroundProgram() { stop(); }

// waitpid with WNOHANG returns 0 while the child lives; once it has exited this call reaps it, and
// later calls get -1 and also report false.
bool BackgroundProgram::running() { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

// SIGTERM first, then up to 200 checks 25 ms apart, about 5 s, before SIGKILL and a blocking wait;
// setting m_pid to -1 makes a second call, such as the destructor's, do nothing.
void BackgroundProgram::stop() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  for (int i = 0; i < 200 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i) QThread::msleep(25);
  if (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  m_pid = -1;
}

// ---------------------------------------------------------------------------

bool PrivateBus::available() { return !tool("dbus-daemon").isEmpty(); }

// The socket sits inside the temporary folder; the configuration makes a system-type bus on it
// whose default policy lets anyone own names, send, receive and eavesdrop.
PrivateBus::PrivateBus() {
  const QString socket = m_root.filePath(QStringLiteral("bus"));
  writeText(m_root.filePath(QStringLiteral("bus.conf")),
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>\n"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow receive_sender=\"*\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                           "<allow user=\"*\"/></policy></busconfig>\n")
                .arg(socket));
  m_daemon = std::make_unique<BackgroundProgram>(
      tool("dbus-daemon"),
      QStringList{QStringLiteral("--config-file=%1").arg(m_root.filePath(QStringLiteral("bus.conf"))),
                  QStringLiteral("--nofork"), QStringLiteral("--nopidfile")},
      m_root.filePath(QStringLiteral("bus.log")));
  // Up to 200 checks 25 ms apart, about 5 s, for dbus-daemon to create its socket file.
  for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i) QThread::msleep(25);
  if (!QFileInfo::exists(socket)) throw std::runtime_error("the private message bus did not start");
  // Exported only once the socket exists, so programs started later inherit an address that
  // already answers.
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=%1").arg(socket).toLocal8Bit());
}

// ---------------------------------------------------------------------------

bool EverywherePrinter::available() { return !tool("ippeveprinter").isEmpty(); }

// The printer's attributes are written as an ippeveprinter attribute file before it starts; every
// document it receives stays in the spool folder that waitForDocuments reads.
EverywherePrinter::EverywherePrinter(int dpi) {
  const QString spool = m_root.filePath(QStringLiteral("spool"));
  QDir().mkpath(spool);
  const QString attributes = m_root.filePath(QStringLiteral("printer.conf"));
  // The label loaded, whole-sheet: no margins.
  const QString label = QStringLiteral(
                            "{MEMBER collection media-size %1 MEMBER keyword media-size-name om_label_100x50mm "
                            "MEMBER integer media-bottom-margin 0 MEMBER integer media-left-margin 0 "
                            "MEMBER integer media-right-margin 0 MEMBER integer media-top-margin 0}")
                            .arg(mediaSize(10000, 5000));
  // Each %1 takes dpi, so exactly one resolution is offered and it is also the default.
  QString text = QStringLiteral(
                     "ATTR mimeMediaType document-format-supported image/pwg-raster\n"
                     "ATTR resolution pwg-raster-document-resolution-supported %1dpi\n"
                     "ATTR keyword pwg-raster-document-type-supported black_1,sgray_8\n"
                     "ATTR resolution printer-resolution-supported %1dpi\n"
                     "ATTR resolution printer-resolution-default %1dpi\n"
                     "ATTR keyword media-supported om_label_100x50mm,oe_4x6-label_4x6in\n"
                     "ATTR keyword media-default om_label_100x50mm\n"
                     "ATTR keyword media-ready om_label_100x50mm\n")
                     .arg(dpi);
  // 10000 x 5000 is the loaded 100 x 50 mm label; 10160 x 15240 is 4 x 6 inches (101.6 x 152.4
  // mm), the second supported medium.
  text += QStringLiteral("ATTR collection media-size-supported %1,%2\n")
              .arg(mediaSize(10000, 5000), mediaSize(10160, 15240));
  // Default and ready media are both the margin-less label, so a job that names no medium prints
  // on it.
  text += QStringLiteral("ATTR collection media-col-default %1\nATTR collection media-col-ready %1\n").arg(label);
  // Zero is the only margin offered on each of the four sides.
  for (const char* side : {"bottom", "left", "right", "top"})
    text += QStringLiteral("ATTR integer media-%1-margin-supported 0\n").arg(QLatin1String(side));
  writeText(attributes, text);
  m_port = freePort();
  // -k keeps the received documents in the spool folder given with -d, -a loads the attribute file
  // and -p sets the port; the last argument names the printer, for example Label203.
  m_server = std::make_unique<BackgroundProgram>(
      tool("ippeveprinter"),
      QStringList{QStringLiteral("-r"), QStringLiteral("off"), QStringLiteral("-p"), QString::number(m_port),
                  QStringLiteral("-k"), QStringLiteral("-d"), spool, QStringLiteral("-a"), attributes,
                  QStringLiteral("Label%1").arg(dpi)},
      m_root.filePath(QStringLiteral("printer.log")));
  // Up to 20 s for the port to answer; the printer's log goes into the exception so a failed start
  // shows why.
  if (!waitForListener(m_port, 20000))
    throw std::runtime_error(("ippeveprinter did not come up:\n" + log()).toStdString());
}

QString EverywherePrinter::uri() const { return QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(m_port); }

QString EverywherePrinter::log() const { return readText(m_root.filePath(QStringLiteral("printer.log"))); }

// Two phases share one clock: first until Count files exist, then until the spool's total size is
// the same in two samples 300 ms apart; a slow first phase leaves less time for the second.
QStringList EverywherePrinter::waitForDocuments(int count, int timeoutMs) const {
  const QDir spool(m_root.filePath(QStringLiteral("spool")));
  const auto documents = [&] {
    QStringList paths;
    // QDir::Time sorts newest first, and Reversed turns that into oldest first.
    for (const QFileInfo& file : spool.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed))
      paths << file.filePath();
    return paths;
  };
  QElapsedTimer clock;
  clock.start();
  while (documents().size() < count && clock.elapsed() < timeoutMs) QThread::msleep(50);
  // A document is whole once the printer has closed its job: its size stays.
  qint64 last = -1;
  while (clock.elapsed() < timeoutMs) {
    qint64 total = 0;
    for (const QString& path : documents()) total += QFileInfo(path).size();
    // last starts at -1, so the first pass only records the total and a stable size needs two
    // equal samples.
    if (total == last) break;
    last = total;
    QThread::msleep(300);
  }
  // Can hold fewer than Count documents when the timeout ran out; the caller compares the size.
  return documents();
}

// ---------------------------------------------------------------------------

bool LabelPrinterApplication::available() { return !tool("lprint").isEmpty(); }

LabelPrinterApplication::LabelPrinterApplication() {
  // The printer's device is a listener in this process; each connection carrying data is saved as
  // device-N.zpl in the temporary folder.
  m_device = std::make_unique<JobListener>(m_root.filePath(QStringLiteral("device-%1.zpl")));
  m_port = freePort();
  const QString root = m_root.path();
  QDir(root).mkpath(QStringLiteral("spool"));
  // HOME and TMPDIR point into the temporary folder so the server keeps its state and temporary
  // files there; the options set the port, a loopback-only hostname, debug logging to server.log,
  // the spool folder and no web interface.
  m_server = std::make_unique<BackgroundProgram>(
      tool("lprint"),
      QStringList{QStringLiteral("server"), QStringLiteral("-o"), QStringLiteral("server-port=%1").arg(m_port),
                  QStringLiteral("-o"), QStringLiteral("listen-hostname=127.0.0.1"), QStringLiteral("-o"),
                  QStringLiteral("log-file=%1/server.log").arg(root), QStringLiteral("-o"),
                  QStringLiteral("log-level=debug"), QStringLiteral("-o"),
                  QStringLiteral("spool-directory=%1/spool").arg(root), QStringLiteral("-o"),
                  QStringLiteral("server-options=no-web-interface")},
      m_root.filePath(QStringLiteral("server.out")),
      QStringList{QStringLiteral("HOME=%1").arg(root), QStringLiteral("TMPDIR=%1").arg(root)});
  // Up to 20 s for the server's port, the logs in the exception if it never answers.
  if (!waitForListener(m_port, 20000)) throw std::runtime_error(("lprint did not come up:\n" + log()).toStdString());
  // Adds printer Z with a 203 dpi ZPL driver whose device is the listener's socket; uri() names
  // this printer.
  run({QStringLiteral("add"), QStringLiteral("-d"), QStringLiteral("Z"), QStringLiteral("-m"),
       QStringLiteral("zpl_4inch-203dpi-dt"), QStringLiteral("-v"),
       QStringLiteral("socket://127.0.0.1:%1").arg(m_device->port())});
  // Marks 100 x 50 mm labels as loaded.
  run({QStringLiteral("modify"), QStringLiteral("-d"), QStringLiteral("Z"), QStringLiteral("-o"),
       QStringLiteral("media-ready=oe_100x50mm-label_100x50mm")});
}

LabelPrinterApplication::~LabelPrinterApplication() { stop(); }

void LabelPrinterApplication::run(const QStringList& arguments) const {
  QStringList all = arguments;
  all.insert(1, QStringLiteral("-u"));
  all.insert(2, QStringLiteral("ipp://127.0.0.1:%1/ipp/system").arg(m_port));
  BackgroundProgram client(tool("lprint"), all, m_root.filePath(QStringLiteral("client.out")),
                           QStringList{QStringLiteral("HOME=%1").arg(m_root.path())});
  QElapsedTimer clock;
  clock.start();
  while (client.running() && clock.elapsed() < 30000) QThread::msleep(25);
}

QString LabelPrinterApplication::uri() const { return QStringLiteral("ipp://127.0.0.1:%1/ipp/print/Z").arg(m_port); }

// Each wait asks for one more connection than have arrived, whatever it holds, so status queries
// also wake it and the label count is checked again; each wait gets the time left, at least 1 ms.
std::vector<QByteArray> LabelPrinterApplication::waitForJobs(size_t count, int timeoutMs) const {
  // The application also connects to ask the printer's status (~HQES); only
  // connections that carry labels count.
  const auto labels = [this] {
    std::vector<QByteArray> jobs;
    for (const QByteArray& job : m_device->jobs())
      if (job.contains("^XA")) jobs.push_back(job);
    return jobs;
  };
  QElapsedTimer clock;
  clock.start();
  while (labels().size() < count && clock.elapsed() < timeoutMs)
    m_device->waitFor(m_device->jobs().size() + 1, static_cast<int>(std::max<qint64>(1, timeoutMs - clock.elapsed())));
  return labels();
}

// Only the server is stopped; the device listener stays, so jobs received so far can still be
// read.
void LabelPrinterApplication::stop() {
  if (m_server) m_server->stop();
}

// Both outputs are returned whole, but only the last 20000 characters of the debug log.
QString LabelPrinterApplication::log() const {
  return readText(m_root.filePath(QStringLiteral("server.out"))) +
         readText(m_root.filePath(QStringLiteral("client.out"))) +
         readText(m_root.filePath(QStringLiteral("server.log"))).right(20000);
}

// ---------------------------------------------------------------------------

std::vector<QImage> rasterPages(const QByteArray& stream) {
  // A copy, because readFromBuffer removes the bytes it hands to the library.
  QByteArray rest = stream;
  cups_raster_t* raster = cupsRasterOpenIO(&readFromBuffer, &rest, CUPS_RASTER_READ);
  if (!raster) return {};
  std::vector<QImage> pages;
  cups_page_header2_t header;
  while (cupsRasterReadHeader2(raster, &header)) {
    // A header with no pixels or more than 20000 in either direction ends the read instead of
    // allocating a huge image; pages read before it are kept.
    if (header.cupsWidth == 0 || header.cupsHeight == 0 || header.cupsWidth > 20000 || header.cupsHeight > 20000) break;
    QImage page = readPage(raster, header);
    if (page.isNull()) break;
    pages.push_back(std::move(page));
  }
  // Closing the raster leaves rest alive until the return, since the library reads through its
  // pointer.
  cupsRasterClose(raster);
  return pages;
}

}  // namespace guias

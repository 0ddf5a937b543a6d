#include "tests/support/private_cups.h"

#include "tests/support/job_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace guias {

namespace {

using Clock = std::chrono::steady_clock;

// A new socket per probe, closed at once; true only means something accepted the connection.
bool connects(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// Starts Program with Arguments, its output appended to logFile. The child is
// told to stop when the test program dies, so a crashed test leaves no scheduler behind.
pid_t spawn(const QString& program, const QStringList& arguments, const QString& logFile) {
  // All strings are converted before fork, so the child only makes system calls until execv.
  std::vector<QByteArray> storage;
  storage.push_back(QFile::encodeName(program));
  for (const QString& argument : arguments) storage.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& item : storage) argv.push_back(item.data());
  argv.push_back(nullptr);
  const QByteArray log = QFile::encodeName(logFile);
  // Taken before fork so the child can see whether its parent died before the death signal was
  // armed, and then leave with 127.
  const pid_t parent = ::getpid();

  // The parent returns the child's pid, or -1 when fork failed.
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(127);
  const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out >= 0) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
  }
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Waits for Pid to end, at most timeoutMs; true when it ended (and was reaped).
bool reap(pid_t pid, int timeoutMs, int* status = nullptr) {
  // Polls every 20 ms; ECHILD means there is nothing left to wait for, which counts as ended.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int ignored = 0;
  while (true) {
    // Status receives the exit status only when the caller passed one.
    const pid_t done = ::waitpid(pid, status ? status : &ignored, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

QString tool(const char* name) {
  return QStandardPaths::findExecutable(
      QString::fromLatin1(name),
      {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

QString readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

}  // namespace

// lpadmin is needed as well as cupsd, since every queue is made with it.
bool PrivateCups::available() { return !tool("cupsd").isEmpty() && !tool("lpadmin").isEmpty(); }

PrivateCups::PrivateCups() {
  // Everything the scheduler reads and writes lives under this folder, so nothing can start
  // without it.
  if (!m_root.isValid()) throw std::runtime_error("cannot create a folder for the private CUPS");
  // The scheduler runs filters and backends as lp, which must reach its folders.
  ::chmod(QFile::encodeName(m_root.path()).constData(), 0755);
  const QDir root(m_root.path());
  // The job files go in jobs, the scheduler's output and logs in log, and filters' temporary files
  // in tmp.
  for (const char* folder : {"log", "jobs", "tmp"}) root.mkpath(QString::fromLatin1(folder));
  // Filters write their temporary files here as lp; the scheduler wants it to exist.
  ::chmod(QFile::encodeName(root.filePath(QStringLiteral("tmp"))).constData(), 01777);

  // Binding to port 0 lets the kernel choose; the probe is closed so cupsd can bind the same
  // number from its configuration.
  const int probe = bindLoopback(&m_port);
  if (probe < 0) throw std::runtime_error("no free port on 127.0.0.1");
  ::close(probe);
  // The configuration names the port, so it is written after the port is chosen and before the
  // scheduler starts.
  writeConfiguration();

  // Any earlier CUPS_SERVER is kept so stop() can put it back.
  if (qEnvironmentVariableIsSet("CUPS_SERVER")) m_previousServer = qgetenv("CUPS_SERVER");
  // Clients started from now on, lpadmin included, talk to this scheduler.
  qputenv("CUPS_SERVER", server().toLatin1());
  // A destination named in the environment would override the scheduler's default.
  qunsetenv("PRINTER");
  qunsetenv("LPDEST");

  // A constructor that throws gets no destructor call, so stop() restores the environment and ends
  // any scheduler before the exception goes on.
  try {
    startScheduler();
  } catch (...) {
    stop();
    throw;
  }
}

PrivateCups::~PrivateCups() { stop(); }

// Repeatable: a second call finds no scheduler and no listeners, and CUPS_SERVER is set back or
// unset either way.
void PrivateCups::stop() {
  stopScheduler();
  // Destroying the listeners joins their threads and closes their sockets, so what they received
  // is no longer readable.
  m_listeners.clear();
  if (m_previousServer)
    qputenv("CUPS_SERVER", *m_previousServer);
  else
    qunsetenv("CUPS_SERVER");
}

QString PrivateCups::server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

// cupsd reads the file and folder settings from cups-files.conf (passed with -s) and the rest from
// cupsd.conf (passed with -c), so two files are written.
void PrivateCups::writeConfiguration() {
  const QString root = m_root.path();
  QString files = QStringLiteral(
                      "ServerRoot %1\n"
                      "RequestRoot %1/spool\n"
                      "TempDir %1/tmp\n"
                      "CacheDir %1/cache\n"
                      "StateDir %1/state\n"
                      "ErrorLog %1/log/error_log\n"
                      "AccessLog %1/log/access_log\n"
                      "PageLog %1/log/page_log\n"
                      "Printcap %1/printcap\n"
                      "FileDevice No\n")
                      .arg(root);
  // As root the scheduler drops to lp for filters and backends; as anyone else
  // it runs them as that user.
  if (::geteuid() == 0) files += QStringLiteral("User lp\nGroup lp\nSystemGroup root\n");

  const QString scheduler = QStringLiteral(
                                "Listen 127.0.0.1:%1\n"
                                "LogLevel debug\n"
                                "Browsing No\n"
                                "BrowseLocalProtocols none\n"
                                "WebInterface No\n"
                                "DefaultAuthType None\n"
                                "DefaultEncryption Never\n"
                                "ErrorPolicy abort-job\n"
                                "PreserveJobHistory No\n"
                                "PreserveJobFiles No\n"
                                "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                .arg(m_port);

  // Either file failing to write throws before the scheduler starts.
  for (const auto& [name, text] :
       {std::pair{QStringLiteral("cups-files.conf"), files}, std::pair{QStringLiteral("cupsd.conf"), scheduler}}) {
    QFile file(m_root.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
      throw std::runtime_error("cannot write the private CUPS configuration");
  }
}

// Every 50 ms checks both that the port answers and that cupsd is still alive, so a scheduler that
// exits on a bad configuration fails at once with its status instead of after the full 20 s.
void PrivateCups::waitUntilListening() {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!connects(m_port)) {
    int status = 0;
    if (::waitpid(m_scheduler, &status, WNOHANG) == m_scheduler) {
      // Already reaped, so stopScheduler must not signal that pid again.
      m_scheduler = -1;
      throw std::runtime_error(
          QStringLiteral("private cupsd exited with status %1:\n%2").arg(status).arg(log()).toStdString());
    }
    if (Clock::now() > deadline) throw std::runtime_error(("private cupsd did not come up:\n" + log()).toStdString());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Queue changes all go through lpadmin, against the scheduler named in CUPS_SERVER.
void PrivateCups::runClient(const QStringList& arguments) const { runTool("lpadmin", arguments); }

void PrivateCups::runTool(const char* name, const QStringList& arguments) const {
  const QString output = m_root.filePath(QStringLiteral("log/client.out"));
  // Removed first so the output quoted in an error belongs to this run alone.
  QFile::remove(output);
  const QString program = tool(name);
  // A tool missing from the system folders throws before anything is started.
  if (program.isEmpty()) throw std::runtime_error(std::string(name) + " is not installed");
  const pid_t child = spawn(program, arguments, output);
  int status = 0;
  // Up to 60 s; a tool that hangs is killed and reaped before the throw, so no child is left
  // behind.
  if (!reap(child, 60000, &status)) {
    ::kill(child, SIGKILL);
    reap(child, 5000);
    throw std::runtime_error(std::string(name) + " did not finish");
  }
  // A death by signal or a non-zero exit throws with the command line, the tool's output and the
  // scheduler's log.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(
        (QString::fromLatin1(name) + u' ' + arguments.join(' ') + " failed:\n" + readText(output) + log())
            .toStdString());
}

void PrivateCups::addQueue(const QString& name, const QString& driver, const QStringList& options) {
  // The name is filled in now and %1 is passed through, so the listener saves jobs as
  // jobs/NAME-1.job, jobs/NAME-2.job and so on.
  auto listener =
      std::make_unique<JobListener>(m_root.filePath(QStringLiteral("jobs/%1-%2.job").arg(name, QStringLiteral("%1"))));
  // -E enables the queue and makes it accept jobs; its device is the listener's port on loopback.
  QStringList arguments{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                        QStringLiteral("socket://127.0.0.1:%1").arg(listener->port())};
  if (!driver.isEmpty()) arguments << QStringLiteral("-m") << driver;
  for (const QString& option : options) arguments << QStringLiteral("-o") << option;
  runClient(arguments);
  // Stored only after lpadmin succeeded; when it throws, the listener is destroyed with its
  // unique_ptr. Adding a name again replaces its earlier listener.
  m_listeners[name] = std::move(listener);
}

// Driverless queues get no listener, so received, arrivals and waitForJobs cannot be used on them;
// the printer behind the URI receives the jobs.
void PrivateCups::addDriverlessQueue(const QString& name, const QString& uri, const QStringList& options) {
  QStringList arguments{QStringLiteral("-p"),        name, QStringLiteral("-E"),
                        QStringLiteral("-v"),        uri,  QStringLiteral("-m"),
                        QStringLiteral("everywhere")};
  for (const QString& option : options) arguments << QStringLiteral("-o") << option;
  runClient(arguments);
  // The scheduler makes the queue's PPD from the printer's answers after
  // lpadmin returns; until then the queue describes nothing.
  const QString ppd = m_root.filePath(QStringLiteral("ppd/%1.ppd").arg(name));
  // Up to 60 s, polling every 100 ms, for the scheduler to write the queue's PPD.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!QFile::exists(ppd) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!QFile::exists(ppd)) throw std::runtime_error(("no PPD was made for " + name + ":\n" + log()).toStdString());
}

// Sets the scheduler's default destination; PRINTER and LPDEST were unset so it is not overridden.
void PrivateCups::setDefault(const QString& name) { runClient({QStringLiteral("-d"), name}); }

// at() throws std::out_of_range for a name not added with addQueue, driverless queues included.
std::vector<QByteArray> PrivateCups::received(const QString& name) const { return m_listeners.at(name)->jobs(); }

std::vector<JobArrival> PrivateCups::arrivals(const QString& name) const { return m_listeners.at(name)->arrivals(); }

// Returns what the listener holds once Count jobs have come or TimeoutMs has passed, so fewer than
// Count is possible.
std::vector<QByteArray> PrivateCups::waitForJobs(const QString& name, size_t count, int timeoutMs) const {
  return m_listeners.at(name)->waitFor(count, timeoutMs);
}

// The scheduler's own output in full, then only the last 20000 characters of its debug error log.
QString PrivateCups::log() const {
  return readText(m_root.filePath(QStringLiteral("log/cupsd.out"))) +
         readText(m_root.filePath(QStringLiteral("log/error_log"))).right(20000);
}

// SIGTERM, up to 10 s to exit, then SIGKILL and 5 s more; m_scheduler is -1 afterwards either way.
void PrivateCups::stopScheduler() {
  if (m_scheduler <= 0) return;
  ::kill(m_scheduler, SIGTERM);
  if (!reap(m_scheduler, 10000)) {
    ::kill(m_scheduler, SIGKILL);
    reap(m_scheduler, 5000);
  }
  m_scheduler = -1;
}

// Does nothing while a scheduler runs; with stopScheduler, tests can restart it over the same
// folder and configuration. -f keeps cupsd in the foreground, so the pid spawn returns is the
// scheduler itself.
void PrivateCups::startScheduler() {
  if (m_scheduler > 0) return;
  m_scheduler = spawn(tool("cupsd"),
                      {QStringLiteral("-f"), QStringLiteral("-c"), m_root.filePath(QStringLiteral("cupsd.conf")),
                       QStringLiteral("-s"), m_root.filePath(QStringLiteral("cups-files.conf"))},
                      m_root.filePath(QStringLiteral("log/cupsd.out")));
  // Throws with the log when cupsd exits early or the port does not answer within 20 s.
  waitUntilListening();
}

// The device's listener stays, so what it received before can still be read.
void PrivateCups::removeQueue(const QString& name) { runClient({QStringLiteral("-x"), name}); }
// Each of these runs the matching CUPS command on one queue and throws like lpadmin when it fails.
void PrivateCups::rejectJobs(const QString& name) { runTool("cupsreject", {name}); }
void PrivateCups::acceptJobs(const QString& name) { runTool("cupsaccept", {name}); }
void PrivateCups::disableQueue(const QString& name) { runTool("cupsdisable", {name}); }
void PrivateCups::enableQueue(const QString& name) { runTool("cupsenable", {name}); }

// A function-local static, made on the first call and destroyed at program exit; if its
// constructor throws, the next call tries again.
PrivateCups& sharedPrivateCups() {
  static PrivateCups cups;
  return cups;
}

}  // namespace guias

#include "tests/support/private_cups.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

// A socket bound to 127.0.0.1 on a port the system picks; -1 on failure.
int BindLoopback(int* Port) {
  const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Fd < 0) return -1;
  const int On = 1;
  ::setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Length = sizeof Address;
  if (::bind(Fd, reinterpret_cast<sockaddr*>(&Address), Length) != 0 ||
      ::getsockname(Fd, reinterpret_cast<sockaddr*>(&Address), &Length) != 0) {
    ::close(Fd);
    return -1;
  }
  *Port = ntohs(Address.sin_port);
  return Fd;
}

bool Connects(int Port) {
  const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Address.sin_port = htons(static_cast<uint16_t>(Port));
  const bool Ok = ::connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
  ::close(Fd);
  return Ok;
}

// Starts Program with Arguments, its output appended to LogFile. The child is
// told to stop when the test program dies, so a crashed test leaves no scheduler behind.
pid_t Spawn(const QString& Program, const QStringList& Arguments, const QString& LogFile) {
  std::vector<QByteArray> Storage;
  Storage.push_back(QFile::encodeName(Program));
  for (const QString& Argument : Arguments) Storage.push_back(Argument.toLocal8Bit());
  std::vector<char*> Argv;
  for (QByteArray& Item : Storage) Argv.push_back(Item.data());
  Argv.push_back(nullptr);
  const QByteArray Log = QFile::encodeName(LogFile);
  const pid_t Parent = ::getpid();

  const pid_t Child = ::fork();
  if (Child != 0) return Child;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != Parent) ::_exit(127);
  const int Out = ::open(Log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (Out >= 0) {
    ::dup2(Out, STDOUT_FILENO);
    ::dup2(Out, STDERR_FILENO);
  }
  ::execv(Argv[0], Argv.data());
  ::_exit(127);
}

// Waits for Pid to end, at most TimeoutMs; true when it ended (and was reaped).
bool Reap(pid_t Pid, int TimeoutMs, int* Status = nullptr) {
  const auto Deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
  int Ignored = 0;
  while (true) {
    const pid_t Done = ::waitpid(Pid, Status ? Status : &Ignored, WNOHANG);
    if (Done == Pid || (Done < 0 && errno == ECHILD)) return true;
    if (TClock::now() > Deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

QString Tool(const char* Name) {
  return QStandardPaths::findExecutable(QString::fromLatin1(Name),
                                        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                         QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

QString ReadText(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(File.readAll()) : QString();
}

}  // namespace

// The far end of a socket:// device: accepts one connection per job, reads it
// to the end and keeps what came (also as a file next to the spool).
class TJobListener {
public:
  explicit TJobListener(const QString& SaveAs) : FSaveAs(SaveAs) {
    FSocket = BindLoopback(&FPort);
    if (FSocket < 0 || ::listen(FSocket, 4) != 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    FThread = std::thread([this] { Run(); });
  }
  ~TJobListener() {
    FStop = true;
    FThread.join();
    ::close(FSocket);
  }

  int Port() const { return FPort; }

  std::vector<QByteArray> Jobs() const {
    std::lock_guard Lock(FMutex);
    return FJobs;
  }

  std::vector<QByteArray> WaitFor(size_t Count, int TimeoutMs) const {
    std::unique_lock Lock(FMutex);
    FArrived.wait_for(Lock, std::chrono::milliseconds(TimeoutMs), [&] { return FJobs.size() >= Count; });
    return FJobs;
  }

private:
  void Run() {
    while (!FStop) {
      pollfd Wait{FSocket, POLLIN, 0};
      if (::poll(&Wait, 1, 100) <= 0) continue;
      const int Client = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
      if (Client < 0) continue;
      Keep(ReadToEnd(Client));
      ::close(Client);
    }
  }

  QByteArray ReadToEnd(int Client) {
    QByteArray Data;
    char Buffer[65536];
    while (!FStop) {
      pollfd Wait{Client, POLLIN, 0};
      if (::poll(&Wait, 1, 100) <= 0) continue;
      const ssize_t Read = ::read(Client, Buffer, sizeof Buffer);
      if (Read <= 0) break;
      Data.append(Buffer, static_cast<qsizetype>(Read));
    }
    return Data;
  }

  void Keep(const QByteArray& Data) {
    std::lock_guard Lock(FMutex);
    QFile File(FSaveAs.arg(FJobs.size() + 1));
    if (File.open(QIODevice::WriteOnly)) File.write(Data);
    FJobs.push_back(Data);
    FArrived.notify_all();
  }

  QString FSaveAs;
  int FSocket = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  mutable std::mutex FMutex;
  mutable std::condition_variable FArrived;
  std::vector<QByteArray> FJobs;
};

bool TPrivateCups::Available() { return !Tool("cupsd").isEmpty() && !Tool("lpadmin").isEmpty(); }

TPrivateCups::TPrivateCups() {
  if (!FRoot.isValid()) throw std::runtime_error("cannot create a folder for the private CUPS");
  // The scheduler runs filters and backends as lp, which must reach its folders.
  ::chmod(QFile::encodeName(FRoot.path()).constData(), 0755);
  const QDir Root(FRoot.path());
  for (const char* Folder : {"log", "jobs", "tmp"}) Root.mkpath(QString::fromLatin1(Folder));
  // Filters write their temporary files here as lp; the scheduler wants it to exist.
  ::chmod(QFile::encodeName(Root.filePath(QStringLiteral("tmp"))).constData(), 01777);

  const int Probe = BindLoopback(&FPort);
  if (Probe < 0) throw std::runtime_error("no free port on 127.0.0.1");
  ::close(Probe);
  WriteConfiguration();

  if (qEnvironmentVariableIsSet("CUPS_SERVER")) FPreviousServer = qgetenv("CUPS_SERVER");
  qputenv("CUPS_SERVER", Server().toLatin1());
  // A destination named in the environment would override the scheduler's default.
  qunsetenv("PRINTER");
  qunsetenv("LPDEST");

  try {
    StartScheduler();
  } catch (...) {
    Stop();
    throw;
  }
}

TPrivateCups::~TPrivateCups() { Stop(); }

void TPrivateCups::Stop() {
  StopScheduler();
  FListeners.clear();
  if (FPreviousServer)
    qputenv("CUPS_SERVER", *FPreviousServer);
  else
    qunsetenv("CUPS_SERVER");
}

QString TPrivateCups::Server() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }

void TPrivateCups::WriteConfiguration() {
  const QString Root = FRoot.path();
  QString Files = QStringLiteral(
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
                      .arg(Root);
  // As root the scheduler drops to lp for filters and backends; as anyone else
  // it runs them as that user.
  if (::geteuid() == 0) Files += QStringLiteral("User lp\nGroup lp\nSystemGroup root\n");

  const QString Scheduler = QStringLiteral(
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
                                .arg(FPort);

  for (const auto& [Name, Text] : {std::pair{QStringLiteral("cups-files.conf"), Files},
                                   std::pair{QStringLiteral("cupsd.conf"), Scheduler}}) {
    QFile File(FRoot.filePath(Name));
    if (!File.open(QIODevice::WriteOnly) || File.write(Text.toUtf8()) < 0)
      throw std::runtime_error("cannot write the private CUPS configuration");
  }
}

void TPrivateCups::WaitUntilListening() {
  const auto Deadline = TClock::now() + std::chrono::seconds(20);
  while (!Connects(FPort)) {
    int Status = 0;
    if (::waitpid(FScheduler, &Status, WNOHANG) == FScheduler) {
      FScheduler = -1;
      throw std::runtime_error(QStringLiteral("private cupsd exited with status %1:\n%2").arg(Status).arg(Log()).toStdString());
    }
    if (TClock::now() > Deadline) throw std::runtime_error(("private cupsd did not come up:\n" + Log()).toStdString());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void TPrivateCups::RunClient(const QStringList& Arguments) const { RunTool("lpadmin", Arguments); }

void TPrivateCups::RunTool(const char* Name, const QStringList& Arguments) const {
  const QString Output = FRoot.filePath(QStringLiteral("log/client.out"));
  QFile::remove(Output);
  const QString Program = Tool(Name);
  if (Program.isEmpty()) throw std::runtime_error(std::string(Name) + " is not installed");
  const pid_t Child = Spawn(Program, Arguments, Output);
  int Status = 0;
  if (!Reap(Child, 60000, &Status)) {
    ::kill(Child, SIGKILL);
    Reap(Child, 5000);
    throw std::runtime_error(std::string(Name) + " did not finish");
  }
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    throw std::runtime_error((QString::fromLatin1(Name) + u' ' + Arguments.join(' ') + " failed:\n" + ReadText(Output) + Log())
                                 .toStdString());
}

void TPrivateCups::AddQueue(const QString& Name, const QString& Driver) {
  auto Listener = std::make_unique<TJobListener>(FRoot.filePath(QStringLiteral("jobs/%1-%2.job").arg(Name, QStringLiteral("%1"))));
  QStringList Arguments{QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"),
                        QStringLiteral("socket://127.0.0.1:%1").arg(Listener->Port())};
  if (!Driver.isEmpty()) Arguments << QStringLiteral("-m") << Driver;
  RunClient(Arguments);
  FListeners[Name] = std::move(Listener);
}

void TPrivateCups::SetDefault(const QString& Name) { RunClient({QStringLiteral("-d"), Name}); }

std::vector<QByteArray> TPrivateCups::Received(const QString& Name) const { return FListeners.at(Name)->Jobs(); }

std::vector<QByteArray> TPrivateCups::WaitForJobs(const QString& Name, size_t Count, int TimeoutMs) const {
  return FListeners.at(Name)->WaitFor(Count, TimeoutMs);
}

QString TPrivateCups::Log() const {
  return ReadText(FRoot.filePath(QStringLiteral("log/cupsd.out"))) +
         ReadText(FRoot.filePath(QStringLiteral("log/error_log"))).right(20000);
}

void TPrivateCups::StopScheduler() {
  if (FScheduler <= 0) return;
  ::kill(FScheduler, SIGTERM);
  if (!Reap(FScheduler, 10000)) {
    ::kill(FScheduler, SIGKILL);
    Reap(FScheduler, 5000);
  }
  FScheduler = -1;
}

void TPrivateCups::StartScheduler() {
  if (FScheduler > 0) return;
  FScheduler = Spawn(Tool("cupsd"),
                     {QStringLiteral("-f"), QStringLiteral("-c"), FRoot.filePath(QStringLiteral("cupsd.conf")),
                      QStringLiteral("-s"), FRoot.filePath(QStringLiteral("cups-files.conf"))},
                     FRoot.filePath(QStringLiteral("log/cupsd.out")));
  WaitUntilListening();
}

// The device's listener stays, so what it received before can still be read.
void TPrivateCups::RemoveQueue(const QString& Name) { RunClient({QStringLiteral("-x"), Name}); }
void TPrivateCups::RejectJobs(const QString& Name) { RunTool("cupsreject", {Name}); }
void TPrivateCups::AcceptJobs(const QString& Name) { RunTool("cupsaccept", {Name}); }
void TPrivateCups::DisableQueue(const QString& Name) { RunTool("cupsdisable", {Name}); }
void TPrivateCups::EnableQueue(const QString& Name) { RunTool("cupsenable", {Name}); }

TPrivateCups& SharedPrivateCups() {
  static TPrivateCups Cups;
  return Cups;
}

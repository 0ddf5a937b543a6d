// guias-print against a print path that fails under it: a temporary folder
// that fills up while the job is spooled, a print service that takes the
// connection and never answers, and a stop signal in the middle of a job.
// The job is never sent cut short, no wait is without end, no spool file
// stays behind, and no core file once the password is known.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/job_listener.h"
#include "tests/support/nearly_full_tmpfs.h"
#include "tests/support/private_cups.h"
#include "tests/support/silent_listener.h"
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <functional>

namespace guias {

namespace {

// How guias-print starts here: the settings at Config, the scheduler at
// cupsServer and the temporary folder tmpDir.
ProcessSetup printSetup(const QString& config, const QString& cupsServer, const QString& tmpDir,
                        const std::function<void()>& inChild = {}) {
  ProcessSetup setup;
  setup.environment = guiasPrintEnvironment(config, cupsServer, {QStringLiteral("TMPDIR=") + tmpDir});
  setup.inChild = inChild;
  return setup;
}

QStringList spoolFilesIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("guias-job-*")}, QDir::Files | QDir::Hidden);
}

// A raw queue of its own on the private scheduler, made the default, and a
// company with one item.
class SpoolTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
    m_cups = &sharedPrivateCups();
    static int serial = 0;
    m_queue = QStringLiteral("spool-%1").arg(++serial);
    m_cups->addQueue(m_queue);
    m_cups->setDefault(m_queue);
  }

  // Prints five labels of A1 with the spool in Folder and expects the job
  // refused as not written whole, for the system's Reason: code 3, nothing at
  // the printer, nothing left.
  void expectCutShortJobNotSent(const QString& folder, const QString& reason,
                                const std::function<void()>& inChild = {}) {
    const ProcessRun run =
        runProcess(guiasPrintProgram(), {QStringLiteral("A1"), QStringLiteral("--copies"), QStringLiteral("5")},
                   guiasPrintTimeOut, printSetup(m_config, m_cups->server(), folder, inChild));
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("The printer \"%1\" did not take the job: the print job could not be written to %2/guias-job-")
            .arg(m_queue, folder)))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral(".pdf: ") + reason)) << run.err.toStdString();
    EXPECT_TRUE(m_cups->waitForJobs(m_queue, 1, 3000).empty()) << "a job cut short reached the printer";
    EXPECT_EQ(spoolFilesIn(folder), QStringList());
  }

  PrivateCups* m_cups = nullptr;
  QString m_queue;
  SqliteFixture m_db{{{"A1", "Uno", "111"}}};
  QString m_config = m_db.writeSettings();
};

TEST_F(SpoolTest, ATemporaryFolderOnAFullFileSystemSendsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root; the file size limit case runs without";
  const NearlyFullTmpfs tmpfs(8192);
  if (!tmpfs.mounted()) GTEST_SKIP() << "this root may not mount a tmpfs (no CAP_SYS_ADMIN)";
  expectCutShortJobNotSent(tmpfs.path(), QStringLiteral("No space left on device"));
}

TEST_F(SpoolTest, ASpoolCutShortByTheFileSizeLimitSendsNothing) {
  // The limit fails the spool's writes part of the way, as a full disk does.
  QTemporaryDir folder;
  expectCutShortJobNotSent(folder.path(), QStringLiteral("File too large"), [] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
}

TEST_F(SpoolTest, AStopSignalInTheMiddleOfAJobLeavesNoSpool) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    QTemporaryDir folder;
    // As from a terminal: a test runner started in the background would pass its ignored SIGINT on.
    ChildProcess run(guiasPrintProgram(), {QStringLiteral("A1"), QStringLiteral("--copies"), QStringLiteral("5000")},
                     printSetup(m_config, m_cups->server(), folder.path(), [] { ::signal(SIGINT, SIG_DFL); }));
    QElapsedTimer clock;
    clock.start();
    while (spoolFilesIn(folder.path()).isEmpty() && run.running() && clock.elapsed() < 60000) QThread::msleep(5);
    ASSERT_FALSE(spoolFilesIn(folder.path()).isEmpty())
        << "the job never spooled: " << run.finish(guiasPrintTimeOut).exitCode;
    ::kill(static_cast<pid_t>(run.processId()), signal);
    const ProcessRun ended = run.finish(guiasPrintTimeOut);
    EXPECT_EQ(ended.exitCode, -1) << "the signal did not end it: " << ended.err.toStdString();
    EXPECT_FALSE(ended.timedOut) << "it outlived the signal";
    EXPECT_EQ(spoolFilesIn(folder.path()), QStringList());
  }
}

// Starts guias-print in Folder, with core files allowed and Environment on top
// of ours; its process id. QProcess does not tell whether a core was written,
// waitpid does.
pid_t startAllowingCores(const QStringList& arguments, const QString& folder, const QStringList& environment) {
  QByteArrayList argv{QFile::encodeName(guiasPrintProgram())};
  for (const QString& argument : arguments) argv << argument.toLocal8Bit();
  QProcessEnvironment env = guiasPrintEnvironment(QStringLiteral("/nonexistent.ini"));
  // The sanitizers' runtime turns core files off by itself.
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":disable_coredump=0"));
  for (const QString& variable : environment) env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
  QByteArrayList envp;
  for (const QString& variable : env.toStringList()) envp << variable.toLocal8Bit();
  std::vector<char*> argvPointers, envpPointers;
  for (QByteArray& a : argv) argvPointers.push_back(a.data());
  for (QByteArray& e : envp) envpPointers.push_back(e.data());
  argvPointers.push_back(nullptr);
  envpPointers.push_back(nullptr);
  const QByteArray where = QFile::encodeName(folder);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit cores{RLIM_INFINITY, RLIM_INFINITY};
    if (::chdir(where.constData()) != 0 || ::setrlimit(RLIMIT_CORE, &cores) != 0) ::_exit(127);
    ::execve(argvPointers[0], argvPointers.data(), envpPointers.data());
    ::_exit(127);
  }
  return pid;
}

// A crash while the password may be in memory (GUIAS_PASSWORD, even with no
// database; or the settings read) leaves no core file that could hold it;
// without either the same crash does, so the test can tell.
TEST(GuiasPrintCoreDump, NoCoreFileOnceThePasswordIsKnown) {
  const SqliteFixture db({{"A1", "Uno", "111"}});
  const QStringList values = {"--values", "ItemCode=A1;ItemName=Uno;CodeBars=111"};
  const struct {
    const char* name;
    QStringList arguments;
    QStringList environment;
    bool core;
  } cases[] = {
      {"no password", values, {}, true},
      {"GUIAS_PASSWORD set", values, {"GUIAS_PASSWORD=s3cr3t-pw"}, false},
      {"the settings read", {"A1"}, {QStringLiteral("GUIAS_CONFIG=") + db.writeSettings()}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const pid_t pid = startAllowingCores(c.arguments + QStringList{"--copies", "1000000", "--png", "label"},
                                         folder.path(), c.environment);
    ASSERT_GT(pid, 0);
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (!QFile::exists(folder.filePath(QStringLiteral("label-1.png"))) && clock.elapsed() < 60000 &&
           ::waitpid(pid, &status, WNOHANG) == 0)
      QThread::msleep(5);
    ::kill(pid, SIGQUIT);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "it ended before the signal, status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGQUIT);
    EXPECT_EQ(WCOREDUMP(status) != 0, c.core);
  }
}

// The same with the label printer named in the settings: still the print
// service's failure (code 3), not a printer name the settings got wrong.
TEST(GuiasPrintSilentService, WithAPrinterInTheSettingsIsStillAPrinterFailure) {
  const SilentListener silent;
  SqliteFixture db({{"A1", "Uno", "111"}});
  QTemporaryDir folder;
  const QString config = db.writeSettings();
  QFile settings(config);
  ASSERT_TRUE(settings.open(QIODevice::Append));
  settings.write("[Printer]\nName=Zebra\n");
  settings.close();
  const ProcessRun run = runProcess(guiasPrintProgram(), {QStringLiteral("A1")}, guiasPrintTimeOut,
                                    printSetup(config, silent.address(), folder.path()));
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("guias-print: "))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("The print service at %1 does not answer").arg(silent.address())))
      << run.err.toStdString();
}

// A print service that takes the connection and never answers: guias-print
// gives up within seconds, says which service, and ends with code 3.
TEST(GuiasPrintSilentService, GivesUpWithinSecondsAndNamesTheService) {
  const SilentListener silent;
  SqliteFixture db({{"A1", "Uno", "111"}});
  QTemporaryDir folder;
  const QStringList commands[] = {{"A1"}, {"A1", "--printer", "Zebra"}, {"--list-printers"}};
  for (const QStringList& arguments : commands) {
    SCOPED_TRACE(arguments.join(u' ').toStdString());
    QElapsedTimer clock;
    clock.start();
    const ProcessRun run = runProcess(guiasPrintProgram(), arguments, guiasPrintTimeOut,
                                      printSetup(db.writeSettings(), silent.address(), folder.path()));
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_LT(clock.elapsed(), 30000) << "the wait has no bound worth the name";
    EXPECT_TRUE(run.err.contains(QStringLiteral("The print service at %1 does not answer").arg(silent.address())))
        << run.err.toStdString();
    EXPECT_EQ(spoolFilesIn(folder.path()), QStringList());
  }
}

// A print server with nothing listening at its address (it is down, or the
// address is wrong): every way of naming a printer, and the list of them, says
// which service does not answer and ends with code 3.
TEST(GuiasPrintServerDown, EveryRequestNamesTheServiceThatDoesNotAnswer) {
  int port = 0;
  const int probe = bindLoopback(&port);
  ASSERT_GE(probe, 0);
  ::close(probe);
  const QString server = QStringLiteral("127.0.0.1:%1").arg(port);
  SqliteFixture db({{"A1", "Uno", "111"}});
  QTemporaryDir folder;
  const QString plain = db.writeSettings();
  QFile settings(plain);
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QByteArray text = settings.readAll();
  settings.close();
  QTemporaryDir named;
  const QString withName = named.filePath(QStringLiteral("guias.ini"));
  QFile settingsWithName(withName);
  ASSERT_TRUE(settingsWithName.open(QIODevice::WriteOnly));
  settingsWithName.write(text + "[Printer]\nName=ZebraSrv\n");
  settingsWithName.close();
  const std::pair<QStringList, QString> requests[] = {
      {{"A1"}, plain}, {{"A1", "--printer", "Zebra"}, plain}, {{"A1"}, withName}, {{"--list-printers"}, plain}};
  for (const auto& [arguments, config] : requests) {
    SCOPED_TRACE((arguments.join(u' ') + u' ' + config).toStdString());
    const ProcessRun run =
        runProcess(guiasPrintProgram(), arguments, guiasPrintTimeOut, printSetup(config, server, folder.path()));
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_EQ(run.err, QStringLiteral("guias-print: The print service at %1 does not answer.\n").arg(server));
    EXPECT_EQ(run.out, QString());
  }
}

}  // namespace

}  // namespace guias

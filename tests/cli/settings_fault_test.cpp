// guias-print under faults: settings files it cannot use, values with the
// connection string's separators, a printer that refuses the job, files that
// cannot be written and labels that cannot be filled. A fault gives its exit
// code and a message on stderr, and never the password.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/private_cups.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/silent_listener.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/tds_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace guias {

namespace {

// A settings file that holds a password may be read only by its owner (see the case that widens
// these), so files are written owner-only unless a case asks otherwise.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Replaces any earlier guias.ini in the folder and sets its permissions after writing; a failed
// open is recorded as a test failure, yet the path is still returned.
QString writeIni(const QTemporaryDir& dir, const QByteArray& text, QFile::Permissions permissions = ownerOnly) {
  const QString path = dir.filePath(QStringLiteral("guias.ini"));
  QFile ini(path);
  EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write(text);
  ini.close();
  ini.setPermissions(permissions);
  return path;
}

// Each case makes a settings file, or none, and expects exit code 2, its message with %1 set to
// the file's path, the password nowhere in the output, and no PDF written.
TEST(GuiasPrintSettings, AFileItCannotUseEndsWithCodeTwoAndSaysWhy) {
  // Non-ASCII letters, ';', '{', '}' and '=' make a leak easy to find in the output; the case for
  // a password no connection string can carry expects this very value to be refused.
  const QString password = QStringLiteral("Sésamo;{ábrete}=1");
  const QByteArray withPassword = "[Connection]\nServer=127.0.0.1\nUser=sa\nPassword=\"" + password.toUtf8() + "\"\n";
  struct Case {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make;
    // Holds %1 for the settings file's path, filled in by arg() in the loop.
    QString says;  // %1: the file
  };
  const Case cases[] = {
      {"no file", [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("absent.ini")); },
       QStringLiteral("No server is set: write the SQL Server's name in Connection/Server in the settings file %1, "
                      "which does not exist")},
      {"no server", [](const QTemporaryDir& d) { return writeIni(d, "[Connection]\nUser=sa\n"); },
       QStringLiteral("No server is set: write the SQL Server's name in Connection/Server in the settings file %1.")},
      {"a key in other letters' case and a typo",
       [](const QTemporaryDir& d) { return writeIni(d, "[connection]\nserver=127.0.0.1\nPasword=x\n"); },
       QStringLiteral("The settings file %1 holds what this program does not know: Connection/Pasword;")},
      {"a statement that writes",
       [](const QTemporaryDir& d) {
         // Two statements joined by ';', the second one writing; the program must refuse the file
         // before it connects.
         return writeIni(d, "[Connection]\nServer=127.0.0.1\n[Query]\nStatement=\"SELECT 1; DROP TABLE OITM\"\n");
       },
       QStringLiteral("The setting Query/Statement in the settings file %1 holds more than one statement")},
      {"a folder in its place",
       [](const QTemporaryDir& d) {
         const QString path = d.filePath(QStringLiteral("guias.ini"));
         // A folder at the settings path: the path exists, but is no regular file.
         QDir().mkpath(path);
         return path;
       },
       QStringLiteral("The settings file %1 cannot be read: it is not a regular file.")},
      {"a password others can read",
       [&](const QTemporaryDir& d) {
         // Owner read and write plus read for group and others, so that only the permission check
         // can refuse the file.
         return writeIni(d, withPassword, ownerOnly | QFile::ReadGroup | QFile::ReadOther);
       },
       QStringLiteral("can be read by other users; allow only its owner to read it (chmod 0600 %1)")},
      {"a password no connection string can carry", [&](const QTemporaryDir& d) { return writeIni(d, withPassword); },
       QStringLiteral("The setting Connection/Password cannot be passed to the ODBC driver")},
      {"a port out of range",
       [](const QTemporaryDir& d) { return writeIni(d, "[Connection]\nServer=127.0.0.1\nPort=99999\n"); },
       QStringLiteral("The setting Connection/Port in the settings file %1 must be a number from 1 to 65535")},
      {"a port that is not a number",
       [](const QTemporaryDir& d) { return writeIni(d, "[Connection]\nServer=127.0.0.1\nPort=abc\n"); },
       QStringLiteral("The setting Connection/Port in the settings file %1 must be a number from 1 to 65535")},
      {"a key given twice",
       [](const QTemporaryDir& d) { return writeIni(d, "[Connection]\nServer=127.0.0.1\nserver=10.0.0.1\n"); },
       QStringLiteral("The settings file %1 gives Connection/Server more than once")},
      {"a section given twice",
       [](const QTemporaryDir& d) {
         return writeIni(d, "[Connection]\nServer=127.0.0.1\n[Query]\nTimeout=5\n[connection]\nUser=sa\n");
       },
       QStringLiteral("The settings file %1 gives [Connection] more than once")},
      {"a NUL in the statement",
       [](const QTemporaryDir& d) {
         // The explicit length of 63 keeps the NUL byte and the "y z\n" after it, which a plain
         // literal would drop; 13 + 17 + 8 + 20 + 1 + 4 bytes.
         return writeIni(d, QByteArray("[Connection]\nServer=127.0.0.1\n[Query]\nStatement=SELECT 1 x\0y z\n", 63));
       },
       QStringLiteral("holds \"\\x00\" after \"x\" where a SELECT has its end, or the next clause")},
      {"a file over 1 MiB",
       [](const QTemporaryDir& d) {
         // The header plus 1 MiB of ';' puts the file just past the 1 MiB bound.
         return writeIni(d, "[Connection]\nServer=127.0.0.1\n" + QByteArray(1024 * 1024, ';'));
       },
       QStringLiteral("The settings file %1 cannot be read: it is larger than 1 MiB")},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    QTemporaryDir dir;
    const QString path = testCase.make(dir);
    // Refusal must come before any output: the PDF named here must not exist afterwards.
    const ProcessRun run =
        guiasPrint({QStringLiteral("A-1"), QStringLiteral("--pdf"), dir.filePath(QStringLiteral("out.pdf"))}, path);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(testCase.says.arg(path))) << run.err.toStdString();
    // Checks both streams, since the password must reach neither.
    EXPECT_FALSE(run.err.contains(password) || run.out.contains(password));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
  }
}

// The ODBC driver's folder of the process (its configuration, log and
// certificates) goes with the process, also when a signal stops it while it
// waits for a server.
TEST(GuiasPrintSettings, TheDriversFolderIsRemovedWhenASignalStopsTheRun) {
  // Each signal gets a fresh listener, folder and process.
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // Takes the connection and never answers, so the run is still waiting for the server when the
    // signal comes.
    SilentListener server;
    QTemporaryDir dir;
    const QString temporary = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QString ini = writeIni(
        dir, QStringLiteral("[Connection]\nServer=127.0.0.1\nPort=%1\nEncrypt=off\n").arg(server.port()).toUtf8());
    ProcessSetup setup;
    // TMPDIR points at a folder of the test's own, so the driver's folder is made where the test
    // can find it.
    setup.environment = guiasPrintEnvironment(ini, {}, {QStringLiteral("TMPDIR=") + temporary});
    ChildProcess run(guiasPrintProgram(), {QStringLiteral("A-1"), QStringLiteral("--pdf"), dir.filePath("out.pdf")},
                     setup);
    const QDir folder(temporary);
    QElapsedTimer clock;
    clock.start();
    // The folder whose log the driver has opened (Qt may make a folder of its own there too).
    const auto driverFolder = [&] {
      // The first subfolder holding freetds.log; other subfolders are skipped.
      for (const QString& made : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists(folder.filePath(made + QStringLiteral("/freetds.log")))) return folder.filePath(made);
      return QString();
    };
    while (driverFolder().isEmpty() && clock.elapsed() < 20000) QThread::msleep(20);
    const QString driverFiles = driverFolder();
    ASSERT_FALSE(driverFiles.isEmpty()) << "the driver never wrote its log";
    ::kill(static_cast<pid_t>(run.processId()), signal);
    // timedOut would mean the signal did not end the process within 20 seconds.
    const ProcessRun ended = run.finish(std::chrono::seconds(20));
    EXPECT_FALSE(ended.timedOut);
    // The driver's folder, found while the run was alive, must be gone once it ends.
    EXPECT_FALSE(QFileInfo::exists(driverFiles)) << driverFiles.toStdString();
  }
}

// User, password, database and workstation hold ';', '{', '}', '=' and spaces; the server must see
// each whole.
TEST(GuiasPrintSettings, ValuesWithSeparatorsReachTheServerWhole) {
  TdsServer::Options options;
  options.user = QStringLiteral("almacén=3");
  options.password = QStringLiteral("Cl;a{ve=1 ;x");
  options.rows = {{"A-1", QStringLiteral("Uno"), "1"}};
  TdsServer server(options);
  ASSERT_TRUE(server.started());
  QTemporaryDir dir;
  // Database and Password are quoted; User and Workstation are not, so both forms are read.
  const QString path =
      writeIni(dir, "[Connection]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" + QByteArray::number(server.port()) +
                        "\nEncrypt=off\nDatabase=\"SBO=ALM\"\nUser=almacén=3\nPassword=\"Cl;a{ve=1 ;x\"\n"
                        "Workstation=PC}3{=x\n");
  const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
  const ProcessRun run = guiasPrint({QStringLiteral("A-1"), QStringLiteral("--pdf"), pdf}, path);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Exactly one login, which the fake server checks for the password and the database and host
  // names.
  ASSERT_EQ(server.logins().size(), 1u);
  const QJsonObject login = server.logins()[0];
  EXPECT_TRUE(login.value("password_ok").toBool());
  EXPECT_EQ(login.value("database").toString(), QStringLiteral("SBO=ALM"));
  EXPECT_EQ(login.value("hostname").toString(), QStringLiteral("PC}3{=x"));
  EXPECT_TRUE(QFile::exists(pdf));
}

TEST(GuiasPrintFaults, APrinterThatRefusesTheJobEndsWithCodeThree) {
  if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups& cups = sharedPrivateCups();
  cups.addQueue(QStringLiteral("cli-refusing"));
  cups.setDefault(QStringLiteral("cli-refusing"));
  // The queue exists and is the default, but refuses every job.
  cups.rejectJobs(QStringLiteral("cli-refusing"));
  SqliteFixture db({{"A-1", "Uno", "1"}, {"B-2", "Dos", "2"}});
  // The codes of a run are one job: none of them printed.
  const ProcessRun run = guiasPrint({QStringLiteral("A-1"), QStringLiteral("B-2")}, db.writeSettings(), cups.server());
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral(
      "The printer \"cli-refusing\" did not take the job: Destination \"cli-refusing\" is not accepting jobs.")))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("Nothing was printed: the job held the labels of 'A-1', 'B-2'")))
      << run.err.toStdString();
  // The scheduler received nothing for this queue.
  EXPECT_TRUE(cups.received(QStringLiteral("cli-refusing")).empty());
}

// QDir::System also lists device files, so a link to /dev/full shows up in the before and after
// listings.
QStringList filesIn(const QTemporaryDir& dir) { return QDir(dir.path()).entryList(QDir::Files | QDir::System); }

TEST(GuiasPrintFaults, AFileThatCannotBeWrittenEndsWithCodeThreeAndLeavesNothing) {
  SqliteFixture db({{"A1", "Uno", "111"}});
  const QString config = db.writeSettings();
  struct Case {
    const char* name;
    std::function<QStringList(const QTemporaryDir&)> arguments;
    QString named;  // the file the message names, in the folder unless absolute
  };
  // Each case makes one output unwritable: a full device, or a folder that does not exist.
  const Case cases[] = {
      {"a PDF on a full device",
       [](const QTemporaryDir&) {
         // Writing to /dev/full always fails with no space left on the device.
         return QStringList{"--pdf", "/dev/full"};
       },
       QStringLiteral("/dev/full")},
      {"a PDF in a missing folder",
       [](const QTemporaryDir& d) {
         return QStringList{"--pdf", d.filePath(QStringLiteral("no/out.pdf"))};
       },
       QStringLiteral("no/out.pdf")},
      {"a PNG on a full device",
       [](const QTemporaryDir& d) {
         // A link in place of the first page makes that page's write fail, as on a full device.
         QFile::link(QStringLiteral("/dev/full"), d.filePath(QStringLiteral("label-1.png")));
         return QStringList{"--png", d.filePath(QStringLiteral("label"))};
       },
       QStringLiteral("label-1.png")},
      {"a PNG in a missing folder",
       [](const QTemporaryDir& d) {
         return QStringList{"--png", d.filePath(QStringLiteral("no/label"))};
       },
       QStringLiteral("no/label-1.png")},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    QTemporaryDir dir;
    const QStringList arguments = QStringList{"A1"} + testCase.arguments(dir);
    // Taken after the case's setup, so a link it made is part of what must be left as it was.
    const QStringList before = filesIn(dir);
    const ProcessRun run = guiasPrint(arguments, config);
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    // QDir::filePath keeps an absolute name as it is, so "/dev/full" is expected as given, while
    // "no/out.pdf" becomes a path inside the folder.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot write ") + QDir(dir.path()).filePath(testCase.named)))
        << run.err.toStdString();
    // No partial or temporary file may remain, and nothing may be removed.
    EXPECT_EQ(filesIn(dir), before);
  }
}

TEST(GuiasPrintFaults, AFileCutShortKeepsWhatWasThere) {
  // A file size limit fails the writes part of the way, as a full disk does,
  // without needing one.
  SqliteFixture db({{"A1", "Uno", "111"}});
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
  // An earlier file at the output path, whose content must survive the failed write.
  QFile old(pdf);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the preview of yesterday");
  old.close();
  // Ignoring SIGXFSZ makes a write past the 4096-byte limit fail with an error instead of killing
  // the process.
  const ProcessRun run = guiasPrint({QStringLiteral("A1"), QStringLiteral("--pdf"), pdf}, db.writeSettings(), {}, [] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot write ") + pdf)) << run.err.toStdString();
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  // The earlier content is still there, byte for byte.
  EXPECT_EQ(old.readAll(), QByteArray("the preview of yesterday"));
  // Only the earlier file is in the folder: nothing is left from the failed write.
  EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("labels.pdf")});
}

TEST(GuiasPrintFaults, ALabelThatCannotBeFilledIsNotPrinted) {
  SqliteFixture db({{"A1", "Uno", "111"}, {"B2", "Dos", "222"}});
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
  const struct {
    const char* name;
    QStringList arguments;
    QString statement;
    QString says;
  } cases[] = {
      {"a statement without CodeBars",
       {"A1"},
       QStringLiteral("SELECT ItemCode, ItemName FROM OITM"),
       QStringLiteral("The label of 'A1' cannot be filled, so it was not printed: ")},
      {"two codes without CodeBars",
       {"A1", "B2", "--job-per-code"},
       QStringLiteral("SELECT ItemCode, ItemName FROM OITM"),
       QStringLiteral("The labels of 'A1', 'B2' cannot be filled, so none was printed: ")},
      {"values without CodeBars",
       {"--values", "ItemCode=A"},
       {},
       QStringLiteral("The label cannot be filled, so it was not printed: ")},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const ProcessRun run =
        guiasPrint(testCase.arguments + QStringList{"--pdf", pdf}, db.writeSettings(testCase.statement));
    // Exit code 2 here, as for settings, not the 3 given when writing fails.
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(testCase.says)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Field not found"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
  }
}

TEST(GuiasPrintFaults, AFailurePartwayNamesWhatWasPrintedAndWhatWasNot) {
  // One row each: the second code's page is the second PNG, which cannot be
  // written. PNG pages stay as they are written, in one job as in three.
  SqliteFixture db({{"A1", "Uno", "111"}, {"B2", "Dos", "222"}, {"C3", "Tres", "333"}});
  // Once as one job and once with a job for each code; the message and the pages must be the same.
  for (const QStringList& options : {QStringList{}, QStringList{"--job-per-code"}}) {
    SCOPED_TRACE(options.join(u' ').toStdString());
    QTemporaryDir dir;
    // The second page's file is a link to /dev/full, so B2's page cannot be written.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dir.filePath(QStringLiteral("label-2.png"))));
    const ProcessRun run = guiasPrint(QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3"),
                                                  QStringLiteral("--png"), dir.filePath(QStringLiteral("label"))} +
                                          options,
                                      db.writeSettings(SqliteFixture::itemsInRowOrder()));
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "Stopped at 'B2', whose labels were not printed; printed before it: 'A1'; not printed after it: 'C3'")))
        << run.err.toStdString();
    // A1's page was written before the failure and is kept.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("label-1.png"))));
    // C3's page is never written, since the run stops at B2.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("label-3.png"))));
  }
}

}  // namespace

}  // namespace guias

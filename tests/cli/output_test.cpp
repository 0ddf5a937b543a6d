// What guias-print writes and says, through the real executable: files that
// are symbolic links in a folder anyone may write in, write failures with the
// system's reason, every line on stderr behind the program's name, and a run
// of a million copies of many codes that starts at once in little memory.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/sqlite_fixture.h"

#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <vector>

namespace guias {

namespace {

const QString oneRow = QStringLiteral("ItemCode=A-1;ItemName=Tornillo;CodeBars=A1");
const QString noSettings = QStringLiteral("/nonexistent.ini");
constexpr uid_t nobody = 65534;

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(data);
}

// Run as another user than the files' owner, so that permissions hold for a
// test run as root too.
void asNobody() {
  if (::geteuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(126);
}

// ---------------------------------------------------------------------------
// A symbolic link planted where the output goes

struct LinkCase {
  const char* name;
  const char* linkTo;  // relative to the link's folder; "other/..." is another folder
  bool someoneElses;   // the link is another user's (root's, the run as nobody)
  int exitCode;
};
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class LinkTest : public testing::TestWithParam<LinkCase> {};

// The link is never followed into another folder: it is replaced by the file,
// or, when another user's link in a sticky folder cannot be replaced, the run
// fails naming it and nothing is written anywhere.
TEST_P(LinkTest, AnOutputNameThatIsALinkIsNeverWrittenThrough) {
  const LinkCase& c = GetParam();
  if (c.someoneElses && ::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  QTemporaryDir root;
  ::chmod(QFile::encodeName(root.path()).constData(), 0755);
  ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("other"))));
  const QString target = root.filePath(QStringLiteral("other/precious"));
  writeFile(target, "precious");
  for (const char* kind : {"--pdf", "--png"}) {
    SCOPED_TRACE(kind);
    const bool pdf = QLatin1String(kind) == QLatin1String("--pdf");
    const QString shared = root.filePath(QLatin1String(kind + 2));
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QString name = shared + (pdf ? QStringLiteral("/labels.pdf") : QStringLiteral("/labels"));
    const QString written = pdf ? name : name + QStringLiteral("-1.png");
    const QString linkTo = QString::fromLatin1(c.linkTo).replace(QLatin1String("other/"), QLatin1String("../other/"));
    ASSERT_EQ(::symlink(QFile::encodeName(linkTo).constData(), QFile::encodeName(written).constData()), 0);
    const ProcessRun run = guiasPrint({QStringLiteral("--values"), oneRow, QLatin1String(kind), name}, noSettings, {},
                                      c.someoneElses ? std::function<void()>(asNobody) : std::function<void()>());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_EQ(readFile(target), "precious");
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("other/none"))));
    const QFileInfo result(written);
    if (c.exitCode == 0) {
      EXPECT_FALSE(result.isSymLink());
      EXPECT_TRUE(readFile(written).startsWith(pdf ? QByteArray("%PDF") : QByteArray("\x89PNG")));
    } else {
      EXPECT_TRUE(result.isSymLink());
      EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot write %1: Operation not permitted").arg(written)))
          << run.err.toStdString();
    }
    EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QFileInfo(written).fileName()})
        << "a temporary file stayed";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkTest,
                         testing::Values(LinkCase{"ToAFileInAnotherFolder", "other/precious", false, 0},
                                         LinkCase{"ToANameInAnotherFolder", "other/none", false, 0},
                                         LinkCase{"ToADevice", "/dev/null", false, 0},
                                         LinkCase{"AnotherUsersLink", "other/precious", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A link to a device outside a shared folder is how /dev/stdout is named: it
// is still written through.
TEST(GuiasPrintOutput, DevStdoutIsStillWrittenThrough) {
  const ProcessRun run = guiasPrint(
      {QStringLiteral("--values"), oneRow, QStringLiteral("--pdf"), QStringLiteral("/dev/stdout")}, noSettings);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith(QStringLiteral("%PDF"))) << run.out.left(20).toStdString();
}

// A file name given as bytes that are no UTF-8 text is written with those
// bytes, not with the replacement characters they read as.
TEST(GuiasPrintOutput, AnOutputNameThatIsNoTextIsWrittenWithTheBytesGiven) {
  struct Output {
    const char* option;
    const char* suffix;   // given after the bytes 0xff 0xfe
    const char* written;  // the file's name
  };
  for (const Output& output : {Output{"--pdf", ".pdf", "\xff\xfe.pdf"}, Output{"--png", "", "\xff\xfe-1.png"}}) {
    QTemporaryDir dir;
    // The shell passes the bytes on as they are; a QProcess argument is text.
    ProcessSetup setup;
    setup.environment = guiasPrintEnvironment(noSettings);
    ChildProcess child(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral(R"sh(exec "$0" --values "$1" "$2" "$3/$(printf '\377\376')$4")sh"),
         guiasPrintProgram(), oneRow, QLatin1String(output.option), dir.path(), QLatin1String(output.suffix)},
        setup);
    const ProcessRun run = child.finish(guiasPrintTimeOut);
    EXPECT_EQ(run.exitCode, 0) << output.option << run.err.toStdString();
    // Qt names files as text, so the folder is read and emptied by its bytes.
    const QByteArray folder = QFile::encodeName(dir.path());
    std::vector<QByteArray> names;
    if (DIR* entries = ::opendir(folder.constData())) {
      while (const dirent* entry = ::readdir(entries))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          names.emplace_back(entry->d_name);
      ::closedir(entries);
    }
    EXPECT_EQ(names, std::vector<QByteArray>{output.written}) << output.option;
    for (const QByteArray& name : names) ::unlink((folder + "/" + name).constData());
  }
}

// ---------------------------------------------------------------------------
// Files that cannot be written, with the system's reason

struct WriteFailureCase {
  const char* name;
  QStringList output;  // "DIR" stands for the test's folder
  bool fileSizeLimit;  // a few kilobytes, as a nearly full disk
  const char* reason;
};
void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.name; }

class WriteFailureTest : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailureTest, SaysWhyAndLeavesNoFile) {
  const WriteFailureCase& c = GetParam();
  QTemporaryDir root;
  ::chmod(QFile::encodeName(root.path()).constData(), 0777);
  const QString locked = root.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(locked));
  ::chmod(QFile::encodeName(locked).constData(), 0555);
  QStringList arguments{QStringLiteral("--values"), oneRow, QStringLiteral("--copies"), QStringLiteral("20")};
  for (const QString& part : c.output) arguments << QString(part).replace(QLatin1String("DIR"), root.path());
  const ProcessRun run = guiasPrint(arguments, noSettings, {}, [limit = c.fileSizeLimit] {
    asNobody();
    if (!limit) return;
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit fourKilobytes{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &fourKilobytes);
  });
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QLatin1String(c.reason))) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(QLatin1String("Unknown error"))) << run.err.toStdString();
  for (const QString& line : run.err.split(u'\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(line.startsWith(QStringLiteral("guias-print: "))) << line.toStdString();
  EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailureTest,
    testing::Values(
        WriteFailureCase{"PdfOnAFullDevice", {"--pdf", "/dev/full"}, false, "No space left on device"},
        WriteFailureCase{"PdfTooLarge", {"--pdf", "DIR/labels.pdf"}, true, "File too large"},
        WriteFailureCase{"PngTooLarge", {"--png", "DIR/label", "--dpi", "1200"}, true, "File too large"},
        WriteFailureCase{"GreyPngTooLarge", {"--png", "DIR/label", "--grey", "--dpi", "600"}, true, "File too large"},
        WriteFailureCase{"PdfInALockedFolder", {"--pdf", "DIR/locked/labels.pdf"}, false, "Permission denied"},
        WriteFailureCase{"PngInALockedFolder", {"--png", "DIR/locked/label"}, false, "Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Every line behind the program's name, control characters written out

TEST(GuiasPrintOutput, EveryLineComesBehindTheProgramsNameWithItsControlCharactersWrittenOut) {
  QTemporaryDir dir;
  // A PNG whose data is damaged: the decoder's own complaint comes on stderr too.
  QByteArray png = readFile(qEnvironmentVariable("GUIAS_SOURCE_DIR") + QStringLiteral("/examples/bin_50x25.png"));
  ASSERT_FALSE(png.isEmpty());
  png[png.indexOf("IDAT") + 20] = static_cast<char>(png[png.indexOf("IDAT") + 20] ^ 0xff);
  writeFile(dir.filePath(QStringLiteral("damaged.png")), png);
  writeFile(dir.filePath(QStringLiteral("damaged.glabels")),
            "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
            "<Template brand=\"guias\" part=\"test\" size=\"Other\" width=\"60mm\" height=\"40mm\">"
            "<Meta category=\"label\"/><Label-rectangle id=\"0\" width=\"60mm\" height=\"40mm\" round=\"0mm\">"
            "<Layout nx=\"1\" ny=\"1\" x0=\"0mm\" y0=\"0mm\" dx=\"60mm\" dy=\"40mm\"/></Label-rectangle></Template>\n"
            "<Objects id=\"0\" rotate=\"False\">\n<Object-image x=\"4mm\" y=\"8mm\" w=\"30mm\" h=\"15mm\" "
            "src=\"damaged.png\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\"/>\n</Objects>\n"
            "</Glabels-document>\n");
  const QString settings = dir.filePath(QStringLiteral("guias.ini"));
  writeFile(settings, "[Connection]\nDriver=SQLite\nFile=/nonexistent/company.sqlite\n[Bad\x1b]0;owned\x07]\nX=1\n");
  struct Case {
    const char* name;
    QStringList arguments;
    QString settings;
    QString cupsServer;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {"a damaged image",
       {"--template", dir.filePath(QStringLiteral("damaged.glabels")), "--values", oneRow, "--png",
        dir.filePath(QStringLiteral("label"))},
       noSettings,
       {},
       2,
       "guias-print: libpng error: "},
      {"no print service",
       {"--values", oneRow},
       noSettings,
       QStringLiteral("127.0.0.1:9"),
       3,
       "guias-print: The print service at 127.0.0.1:9 does not answer.\n"},
      {"escape sequences in a settings section", {"A-1"}, settings, {}, 2, "[Bad\\x1b]0;owned\\x07]"},
      {"escape sequences in an argument", {"--copies", "2\x1b[2J"}, noSettings, {}, 1, "'2\\x1b[2J'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessRun run = guiasPrint(c.arguments, c.settings, c.cupsServer);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QChar(0x1b))) << run.err.toStdString();
    for (const QString& line : run.err.split(u'\n', Qt::SkipEmptyParts))
      EXPECT_TRUE(line.startsWith(QStringLiteral("guias-print: ")) || line.startsWith(QStringLiteral("Usage: ")))
          << line.toStdString();
  }
}

// ---------------------------------------------------------------------------
// A million copies of twenty codes

// The job of 20 million pages holds no list of them: its first page is
// written at once, in the memory of any other run (the address space is
// bounded where no sanitizer needs a large one).
TEST(GuiasPrintOutput, AMillionCopiesOfTwentyCodesStartAtOnceInLittleMemory) {
  std::vector<SqliteFixture::Row> rows;
  QStringList arguments;
  for (int i = 0; i < 20; ++i) {
    const QString code = QStringLiteral("A%1").arg(i);
    rows.push_back({code, QStringLiteral("Item %1").arg(i), QStringLiteral("%1").arg(1000 + i)});
    arguments << code;
  }
  const SqliteFixture db(rows);
  QTemporaryDir out;
  arguments << QStringLiteral("--copies") << QStringLiteral("1000000") << QStringLiteral("--png")
            << out.filePath(QStringLiteral("label"));
  ProcessSetup setup;
  setup.environment = guiasPrintEnvironment(db.writeSettings());
#if !defined(__SANITIZE_ADDRESS__)
  setup.inChild = [] {
    const rlimit halfAGigabyte{512L << 20, 512L << 20};
    ::setrlimit(RLIMIT_AS, &halfAGigabyte);
  };
#endif
  ChildProcess process(guiasPrintProgram(), arguments, setup);
  const QString firstPage = out.filePath(QStringLiteral("label-1.png"));
  QElapsedTimer clock;
  clock.start();
  while (!QFile::exists(firstPage) && process.running() && clock.elapsed() < 60000) QThread::msleep(10);
  const bool started = QFile::exists(firstPage);
  const ProcessRun run = process.stop();
  EXPECT_TRUE(started) << "no page after " << clock.elapsed() << " ms: " << run.err.toStdString();
}

}  // namespace

}  // namespace guias

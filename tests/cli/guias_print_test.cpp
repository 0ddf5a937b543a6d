// guias-print through the real executable: PDF and PNG output, exit codes,
// and jobs delivered to a private CUPS queue.
#include "tests/cli/guias_print_runner.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"
#include "tests/support/process_runner.h"
#include "tests/support/sqlite_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>

namespace guias {

namespace {

// Returns an empty array when the file cannot be opened, so a missing output reads the same as an
// empty one.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first and last dark column of the image row with the most bar edges.
std::pair<int, int> barcodeExtent(const QImage& image) {
  // The row with the most light-to-dark changes is taken as the one crossing the bars, and the
  // strict > keeps the first such row on a tie. Pixels with grey below 128 count as dark. On a
  // page with no dark pixel both ends meet at the last column.
  int bestRow = 0, bestEdges = -1;
  const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  for (int y = 0; y < image.height(); ++y) {
    int edges = 0;
    for (int x = 1; x < image.width(); ++x) edges += dark(x, y) != dark(x - 1, y);
    if (edges > bestEdges) bestEdges = edges, bestRow = y;
  }
  int first = 0, last = image.width() - 1;
  while (first < last && !dark(first, bestRow)) ++first;
  while (last > first && !dark(last, bestRow)) --last;
  return {first, last};
}

// The output is empty when nothing decodes or the tool fails, so "no symbol" and "no reader" look
// alike.
QString zbar(const QString& png) {
  return runProcess(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png},
                    std::chrono::minutes(1))
      .out.trimmed();
}

// The value is the text between the first pair of double quotes after "Text:", or empty when no
// "Text:" appears.
QString zxingRead(const QString& png) {
  const QString out = runProcess(QStringLiteral("ZXingReader"),
                                 {QStringLiteral("-fast"), QStringLiteral("-noscale"), png}, std::chrono::minutes(1))
                          .out;
  const qsizetype at = out.indexOf(QStringLiteral("Text:"));
  return at < 0 ? QString() : out.mid(at).section(u'"', 1, 1);
}

// The bit depth and colour type of a PNG file's IHDR chunk.
struct PngHeader {
  // These are PNG colour-type codes. The defaults (0, -1) match no real header and stand for a
  // file that is not a PNG.
  static constexpr int grey = 0, rgb = 2;
  int bitDepth = 0;
  int colourType = -1;
  bool operator==(const PngHeader&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PngHeader& header) {
  return out << "bit depth " << header.bitDepth << ", colour type " << header.colourType;
}

PngHeader pngHeader(const QString& path) {
  // The IHDR bytes follow the 8-byte signature, 4-byte length, 4-byte type, 4-byte width and
  // 4-byte height, so bit depth is byte 24 and colour type is byte 25. Only the first four
  // signature bytes are checked.
  const QByteArray head = readFile(path).left(26);
  if (head.size() < 26 || !head.startsWith("\x89PNG")) return {};
  return {static_cast<uchar>(head[24]), static_cast<uchar>(head[25])};
}

void appendTo(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write(text);
}

// Text is cut only when the file ends with it, so appendTo followed by removeFrom with the same
// text gives back the settings file as it was. Empty text leaves the file unchanged.
void removeFrom(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray contents = file.readAll();
  if (!text.isEmpty() && contents.endsWith(text)) contents.chop(text.size());
  file.resize(0);
  file.write(contents);
}

// m_db is declared before m_config because members are built in declaration order and the settings
// need the database. DUP has two rows, so it prints two pages.
class GuiasPrintTest : public testing::Test {
 protected:
  SqliteFixture m_db{
      {{"DUP", "Primera fila", "111111"}, {"OTHER", "Otro artículo", "CODE-39"}, {"DUP", "Segunda fila", "222222"}}};
  QString m_config = m_db.writeSettings(SqliteFixture::itemsInRowOrder());
  QTemporaryDir m_out;
};

// 283 x 142 points is a 100 x 50 mm page: 100 / 25.4 * 72 is about 283.5, and 50 / 25.4 * 72 is
// about 141.7.
TEST_F(GuiasPrintTest, PdfHasOnePageForEachRowOfTheCode) {
  const QString pdf = m_out.filePath(QStringLiteral("labels.pdf"));
  const ProcessRun run = guiasPrint({QStringLiteral("DUP"), QStringLiteral("--pdf"), pdf}, m_config);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QByteArray bytes = readFile(pdf);
  EXPECT_EQ(pdfInfoValue(bytes, QStringLiteral("Pages")), QStringLiteral("2"));
  EXPECT_EQ(pdfInfoValue(bytes, QStringLiteral("Title")), QStringLiteral("Lumaro Document"));
  EXPECT_TRUE(pdfInfoValue(bytes, QStringLiteral("Page size")).startsWith(QStringLiteral("283 x 142")));
  const QString text = pdfText(bytes);
  for (const char* expected : {"CODIGO:", "DUP", "Primera fila", "Segunda fila"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " not in\n" << text.toStdString();
  EXPECT_EQ(pdfBarcodes(bytes), (QStringList{"CODE-39:111111", "CODE-39:222222"}));
}

class GuiasPrintPngTest : public GuiasPrintTest, public testing::WithParamInterface<int> {};

// Pages are black and white at one bit a pixel, or with --grey 8-bit grey with
// the text's antialiased edges; the bars are the same either way.
TEST_P(GuiasPrintPngTest, BarcodeIsTheSymbolWidthAtThatResolutionAndScans) {
  const int dpi = GetParam();
  const struct {
    const char* name;
    QStringList options;
    PngHeader header;
  } cases[] = {{"black and white", {}, {1, PngHeader::grey}}, {"--grey", {"--grey"}, {8, PngHeader::grey}}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const QString prefix = m_out.filePath(QStringLiteral("label"));
    // "7501234567890": 13 characters between the start and stop characters make 194 report units.
    const ProcessRun run = guiasPrint(
        QStringList{QStringLiteral("--values"), QStringLiteral("ItemCode=A-1;ItemName=Tornillo;CodeBars=7501234567890"),
                    QStringLiteral("--png"), prefix, QStringLiteral("--dpi"), QString::number(dpi)} +
            testCase.options,
        m_config);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Pages are written as prefix-N.png, and this run has one page.
    const QString png = prefix + QStringLiteral("-1.png");
    EXPECT_EQ(pngHeader(png), testCase.header);
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // A 100 mm page is 799 pixels wide at 203 dpi and 1181 at 300 dpi.
    EXPECT_EQ(image.width(), qRound(100 / 25.4 * dpi));
    const auto [first, last] = barcodeExtent(image);
    // 194 units at 96 per inch give 194 * 203 / 96 ≈ 410.2 pixels at 203 dpi and 606.25 at 300
    // dpi, to within a pixel.
    EXPECT_NEAR(last - first + 1, 194 * dpi / 96.0, 1.0);
    EXPECT_EQ(zxingRead(png), QStringLiteral("7501234567890"));
    EXPECT_EQ(zbar(png), QStringLiteral("7501234567890"));
  }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, GuiasPrintPngTest, testing::Values(203, 300),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

// A symbol that left out what Code 39 cannot hold would scan as another item,
// and one cut off at the label's edge as nothing: the label prints with the
// error text in its place, nothing decodes, and the run says which label and
// ends with 2.
TEST_F(GuiasPrintTest, ABarcodeValueCode39CannotHoldPrintsNoSymbolAndEndsWithTwo) {
  // The cases are lower-case letters, a non-ASCII letter, and the asterisk that Code 39 keeps for
  // its start and stop. The 26 capitals do encode but make a symbol too long for the label.
  const struct {
    const char* value;
    const char* reason;
  } cases[] = {
      {"abc-123", "cannot be encoded in Code 39"},
      {"CA\u00D1A-7", "cannot be encoded in Code 39"},
      {"AB*CD", "cannot be encoded in Code 39"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "makes a symbol 96.0 mm long that runs 1.0 mm past the edge of the label"}};
  for (const auto& [value, reason] : cases) {
    SCOPED_TRACE(value);
    const QString prefix = m_out.filePath(QStringLiteral("refused"));
    const ProcessRun run =
        guiasPrint({QStringLiteral("--values"),
                    QStringLiteral("ItemCode=A-1;ItemName=Tornillo;CodeBars=") + QString::fromUtf8(value),
                    QStringLiteral("--png"), prefix, QStringLiteral("--dpi"), QStringLiteral("300")},
                   m_config);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QLatin1String(reason))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(value))) << run.err.toStdString();
    const QString png = prefix + QStringLiteral("-1.png");
    ASSERT_TRUE(QFile::exists(png)) << "the label itself still prints";
    // A plain page is grey, so colour type 2 shows that the red error text was drawn in place of
    // the symbol.
    EXPECT_EQ(pngHeader(png).colourType, PngHeader::rgb) << "the error text keeps its red";
    EXPECT_EQ(zbar(png), QString());
    EXPECT_EQ(zxingRead(png), QString());
  }
}

// DUP has rows but NOPE has none, and one unknown code is enough to fail the whole run before any
// PDF is written.
TEST_F(GuiasPrintTest, AnUnknownCodePrintsNothing) {
  const QString pdf = m_out.filePath(QStringLiteral("labels.pdf"));
  const ProcessRun run =
      guiasPrint({QStringLiteral("DUP"), QStringLiteral("NOPE"), QStringLiteral("--pdf"), pdf}, m_config);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("'NOPE'"))) << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}

// Exit code 1 is kept for argument errors. The cases are a non-numeric copy count, no arguments,
// an unknown option, and --pdf together with --png.
TEST_F(GuiasPrintTest, BadArgumentsGiveTheReasonAndTheUsage) {
  for (const QStringList& arguments :
       {QStringList{"DUP", "--copies", "x"}, QStringList{}, QStringList{"DUP", "--bogus"},
        QStringList{"DUP", "--pdf", "a.pdf", "--png", "b"}}) {
    const ProcessRun run = guiasPrint(arguments, m_config);
    EXPECT_EQ(run.exitCode, 1) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Usage:"))) << run.err.toStdString();
  }
}

// The database file is in a directory that does not exist, so the connection fails and the run
// ends with 2.
TEST_F(GuiasPrintTest, AnUnreachableDatabaseIsExitCodeTwo) {
  QTemporaryDir dir;
  QFile ini(dir.filePath(QStringLiteral("guias.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Connection]\nDriver=SQLite\nFile=/nonexistent/company.sqlite\n");
  ini.close();
  const ProcessRun run = guiasPrint({QStringLiteral("DUP")}, ini.fileName());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_FALSE(run.err.isEmpty());
}

// All the codes of a run go into one job, each code's pages in its copies as a
// job of its own would hold them, code after code; --job-per-code makes that
// job of its own.
TEST_F(GuiasPrintTest, PrintsTheCodesAsOneJobOrOneJobPerCodeToTheDefaultQueue) {
  // The queues are shared between tests and keep earlier jobs, so every count below is taken from
  // before.
  if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups& cups = sharedPrivateCups();
  cups.addQueue(QStringLiteral("cli-labels"));
  cups.setDefault(QStringLiteral("cli-labels"));
  // With --copies 2, the single job holds DUP's two pages twice and then OTHER's page twice, 6
  // pages. Per code, that gives a job of 4 pages and a job of 2.
  const QStringList dup = {"CODE-39:111111", "CODE-39:222222"}, other = {"CODE-39:CODE-39"};
  const struct {
    const char* name;
    QStringList options;
    std::vector<QStringList> jobs;  // the barcodes of each job's pages
  } cases[] = {
      {"one job", {}, {dup + dup + other + other}},
      {"--job-per-code", {"--job-per-code"}, {dup + dup, other + other}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const size_t before = cups.received(QStringLiteral("cli-labels")).size();
    const ProcessRun run = guiasPrint(
        QStringList{QStringLiteral("DUP"), QStringLiteral("OTHER"), QStringLiteral("--copies"), QStringLiteral("2")} +
            testCase.options,
        m_config, cups.server());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<QByteArray> jobs = cups.waitForJobs(QStringLiteral("cli-labels"), before + testCase.jobs.size());
    ASSERT_EQ(jobs.size(), before + testCase.jobs.size()) << cups.log().toStdString();
    QString said;  // one line a job on stdout, as lp has it
    for (size_t i = 0; i < testCase.jobs.size(); ++i) {
      const QByteArray& job = jobs[before + i];
      EXPECT_EQ(pdfInfoValue(job, QStringLiteral("Title")), QStringLiteral("Lumaro Document"));
      EXPECT_EQ(pdfBarcodes(job), testCase.jobs[i]);
      // One line a job, for example "cli-labels: job (\d+), 6 pages" for the single job; the job
      // number is matched as any digits.
      said += QStringLiteral("cli-labels: job (\\d+), %1 pages\n").arg(testCase.jobs[i].size());
    }
    // The pattern is anchored at both ends, so stdout may hold nothing but those lines.
    EXPECT_TRUE(QRegularExpression(u'^' + said + u'$').match(run.out).hasMatch()) << run.out.toStdString();
  }
  // --quiet leaves only the failures.
  const size_t before = cups.received(QStringLiteral("cli-labels")).size();
  const ProcessRun quiet = guiasPrint({QStringLiteral("OTHER"), QStringLiteral("--quiet")}, m_config, cups.server());
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
  EXPECT_EQ(quiet.out, QString());
  // --quiet takes away only the message; the job is still sent.
  EXPECT_EQ(cups.waitForJobs(QStringLiteral("cli-labels"), before + 1).size(), before + 1);
}

// --printer, else the settings' Printer/Name, else the default printer: the
// system's, or the one the user chose with CUPS's own lpoptions -d.
TEST_F(GuiasPrintTest, ThePrinterComesFromTheCommandLineThenTheSettingsThenTheDefault) {
  if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
  PrivateCups& cups = sharedPrivateCups();
  const QString office = QStringLiteral("cli-office"), label = QStringLiteral("cli-label");
  cups.addQueue(office);
  cups.addQueue(label);
  cups.setDefault(office);
  QTemporaryDir home;
  QDir().mkpath(home.filePath(QStringLiteral(".cups")));
  QFile lpoptions(home.filePath(QStringLiteral(".cups/lpoptions")));
  ASSERT_TRUE(lpoptions.open(QIODevice::WriteOnly));
  lpoptions.write("Default cli-label\n");  // what lpoptions -d cli-label writes for a user
  lpoptions.close();
  // With HOME pointed here, the run reads this lpoptions file as the user's own.
  const QString userDefault = QStringLiteral("HOME=") + home.path();

  const struct {
    const char* name;
    QByteArray settings;  // added to the settings file
    QStringList arguments;
    QString environment;
    QString queue;
  } cases[] = {
      {"the system's default", "", {}, {}, office},
      {"an empty Name", "[Printer]\nName=\n", {}, {}, office},
      {"Name", "[Printer]\nName=cli-label\n", {}, {}, label},
      {"Name in other letters' case", "[printer]\nname=CLI-Label\n", {}, {}, label},
      {"--printer over Name", "[Printer]\nName=cli-label\n", {"--printer", office}, {}, office},
      {"the user's default", "", {}, userDefault, label},
      {"Name over the user's default", "[Printer]\nName=cli-office\n", {}, userDefault, office},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // The setting is removed again before the assertion, so a failing case does not leave its
    // setting for the next one.
    appendTo(m_config, testCase.settings);
    const size_t before[] = {cups.received(office).size(), cups.received(label).size()};
    const ProcessRun run =
        guiasPrint(QStringList{"OTHER"} + testCase.arguments, m_config, cups.server(), {},
                   testCase.environment.isEmpty() ? QStringList() : QStringList{testCase.environment});
    removeFrom(m_config, testCase.settings);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Index 0 counts office and index 1 counts label. The job must arrive at the expected queue
    // and nothing may arrive at the other.
    const bool toOffice = testCase.queue == office;
    EXPECT_EQ(cups.waitForJobs(testCase.queue, before[toOffice ? 0 : 1] + 1).size(), before[toOffice ? 0 : 1] + 1);
    EXPECT_EQ(cups.received(toOffice ? label : office).size(), before[toOffice ? 1 : 0]) << "printed on both";
  }

  // A name that is not a printer stops before anything prints.
  appendTo(m_config, "[Printer]\nName=Etiquetas\n");
  // The setting stays appended to the end of the file, which is only this test's own settings
  // file.
  const size_t before[] = {cups.received(office).size(), cups.received(label).size()};
  const ProcessRun run = guiasPrint({QStringLiteral("OTHER")}, m_config, cups.server());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("The setting Printer/Name in the settings file %1 names \"Etiquetas\", "
                                              "which is not a printer here")
                                   .arg(m_config)))
      << run.err.toStdString();
  EXPECT_EQ(cups.received(office).size(), before[0]);
  EXPECT_EQ(cups.received(label).size(), before[1]);
}

}  // namespace

}  // namespace guias

// Labels through the printers users have now: driverless CUPS queues in front
// of an IPP Everywhere printer that takes PWG raster only and of a printer
// application driving a ZPL label printer. Every printer runs here, in a
// network namespace that holds only loopback; what reaches it is decoded and
// scanned by two independent readers.
#include "platform/qt/qt_print_service.h"
#include "tests/cli/guias_print_runner.h"
#include "tests/support/barcode_readers.h"
#include "tests/support/code39_values.h"
#include "tests/support/driverless_printers.h"
#include "tests/support/private_cups.h"
#include "tests/support/silent_listener.h"
#include "tests/support/sqlite_fixture.h"
#include "tests/support/zpl_graphics.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

namespace guias {

namespace {

constexpr int labelCount = 10;

// What the suite shares: the printers, their queues and a company of ten items.
struct Printers {
  std::unique_ptr<PrivateBus> bus;
  std::unique_ptr<EverywherePrinter> at203, at300;
  std::unique_ptr<LabelPrinterApplication> application;
  std::unique_ptr<SqliteFixture> company;
  QString settings;
  QStringList codes, values;
};

Printers* shared = nullptr;
QString skipReason;

// The item codes in the order they are asked for: not the table's.
QStringList askedOrder(const QStringList& codes) {
  QStringList order;
  for (int i = 0; i < codes.size(); ++i) order << codes[(i * 3) % codes.size()];
  return order;
}

class DriverlessPrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!PrivateCups::available() || !PrivateBus::available() || !EverywherePrinter::available() ||
        !LabelPrinterApplication::available()) {
      skipReason = QStringLiteral("cupsd, dbus-daemon, ippeveprinter or lprint is not installed");
      return;
    }
    if (!enterLoopbackNamespace(&skipReason)) return;
    auto printers = std::make_unique<Printers>();
    printers->bus = std::make_unique<PrivateBus>();
    printers->at203 = std::make_unique<EverywherePrinter>(203);
    printers->at300 = std::make_unique<EverywherePrinter>(300);
    printers->application = std::make_unique<LabelPrinterApplication>();
    PrivateCups& cups = sharedPrivateCups();
    cups.addDriverlessQueue(QStringLiteral("Everywhere203"), printers->at203->uri());
    cups.addDriverlessQueue(QStringLiteral("Everywhere300"), printers->at300->uri());
    cups.addDriverlessQueue(QStringLiteral("LabelApp"), printers->application->uri());
    std::vector<SqliteFixture::Row> rows;
    const std::vector<QString> values = code39Values(labelCount);
    for (int i = 0; i < labelCount; ++i) {
      const QString code = QStringLiteral("IT-%1").arg(100 + i);
      rows.push_back({code, QStringLiteral("Articulo %1").arg(i), values[i]});
      printers->codes << code;
      printers->values << values[i];
    }
    printers->company = std::make_unique<SqliteFixture>(rows);
    printers->settings = printers->company->writeSettings(SqliteFixture::itemsInRowOrder());
    shared = printers.release();
  }

  void SetUp() override {
    if (!shared) GTEST_SKIP() << skipReason.toStdString();
  }

  static ProcessRun print(const QString& queue, const QStringList& arguments) {
    return guiasPrint(QStringList{QStringLiteral("--printer"), queue} + arguments, shared->settings,
                      sharedPrivateCups().server());
  }

  static QString valueOf(const QString& code) { return shared->values[shared->codes.indexOf(code)]; }

  // Writes each page as a PNG in Folder and has both readers read them, in order.
  static void expectScans(const std::vector<QImage>& pages, const QStringList& codes, const QSize& size) {
    QTemporaryDir folder;
    QStringList files;
    for (size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].size(), size) << "page " << i + 1;
      files << folder.filePath(QStringLiteral("page-%1.png").arg(i + 1));
      pages[i].save(files.back());
    }
    QStringList expected;
    for (const QString& code : codes) expected << valueOf(code);
    EXPECT_EQ(zbarReadAll(files), expected);
    EXPECT_EQ(zxingReadAll(files), expected);
  }
};

// 100 x 50 mm in dots at Dpi, as the raster pages are cut.
QSize labelDots(int dpi) { return QSize(10000 * dpi / 2540, 5000 * dpi / 2540); }

TEST_F(DriverlessPrintTest, EveryLabelOfAJobScansInTheOrderGivenOnPwgRasterPrinters) {
  const QStringList codes = askedOrder(shared->codes);
  for (const auto& [queue, printer, dpi] : {std::tuple{QStringLiteral("Everywhere203"), shared->at203.get(), 203},
                                            std::tuple{QStringLiteral("Everywhere300"), shared->at300.get(), 300}}) {
    SCOPED_TRACE(queue.toStdString());
    const int before = printer->waitForDocuments(0, 0).size();
    const ProcessRun run = print(queue, codes);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList documents = printer->waitForDocuments(before + 1);
    ASSERT_EQ(documents.size(), before + 1) << sharedPrivateCups().log().toStdString() << printer->log().toStdString();
    QFile document(documents.back());
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const std::vector<QImage> pages = rasterPages(document.readAll());
    ASSERT_EQ(pages.size(), static_cast<size_t>(labelCount));
    EXPECT_EQ(qRound(pages[0].dotsPerMeterX() * 0.0254), dpi);
    expectScans(pages, codes, labelDots(dpi));
  }
}

TEST_F(DriverlessPrintTest, EveryLabelOfAJobScansInTheOrderGivenThroughAPrinterApplication) {
  const QStringList codes = askedOrder(shared->codes);
  const ProcessRun run = print(QStringLiteral("LabelApp"), codes);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const std::vector<QByteArray> jobs = shared->application->waitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u) << sharedPrivateCups().log().toStdString() << shared->application->log().toStdString();
  std::vector<QImage> pages;
  for (const QImage& graphic : zplGraphics(jobs.back()))
    pages.push_back(graphic.copy(0, 0, labelDots(203).width(), labelDots(203).height()));
  ASSERT_EQ(pages.size(), static_cast<size_t>(labelCount)) << jobs.back().left(2000).toStdString();
  expectScans(pages, codes, labelDots(203));
}

// The queues' printers say their own resolution, and the labels are drawn at
// it: what the preview names ("Impresora: Everywhere300 (300 ppp)").
TEST_F(DriverlessPrintTest, APrinterIsDrawnForAtTheResolutionItNames) {
  QtPrintService service;
  for (const auto& [queue, dpi] :
       {std::pair{QStringLiteral("Everywhere203"), 203}, std::pair{QStringLiteral("Everywhere300"), 300},
        std::pair{QStringLiteral("LabelApp"), 203}}) {
    SCOPED_TRACE(queue.toStdString());
    const std::unique_ptr<PrintDevice> device = service.openPrinter(queue);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->deviceCaps().pixelsPerInchX, dpi);
    EXPECT_EQ(device->deviceCaps().pixelsPerInchY, dpi);
  }
}

// A driverless queue of CUPS 2 has its copies made by CUPS's filters
// (cupsManualCopies), which a raster passed through never meets: twenty
// copies of one label reach the printer as twenty labels, and guias-print
// counts twenty.
TEST_F(DriverlessPrintTest, EveryCopyReachesAPrinterApplication) {
  const size_t before = shared->application->waitForJobs(0, 0).size();
  const QString code = shared->codes[0];
  const ProcessRun run = print(QStringLiteral("LabelApp"), {QStringLiteral("--copies"), QStringLiteral("20"), code});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral(", 20 pages"))) << run.out.toStdString();
  const std::vector<QByteArray> jobs = shared->application->waitForJobs(before + 1);
  ASSERT_EQ(jobs.size(), before + 1) << shared->application->log().toStdString();
  std::vector<QImage> labels;
  for (const QImage& graphic : zplGraphics(jobs.back()))
    labels.push_back(graphic.copy(QRect(QPoint(), labelDots(203))));
  ASSERT_EQ(labels.size(), 20u);
  expectScans(labels, QStringList(20, code), labelDots(203));
}

// A queue stopped by its administrator keeps the job; guias-print says so
// with the print service's words, naming the job, and the job prints once
// the queue is started again.
TEST_F(DriverlessPrintTest, AJobOnAStoppedPrinterIsSaidAsThePrintServiceSaysIt) {
  const QString queue = QStringLiteral("Everywhere203");
  const int before = shared->at203->waitForDocuments(0, 0).size();
  sharedPrivateCups().disableQueue(queue);
  const ProcessRun run = print(queue, {shared->codes[0]});
  sharedPrivateCups().enableQueue(queue);
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  const QRegularExpression said(
      QStringLiteral("^guias-print: Job (\\d+) on \"Everywhere203\" is queued but not printing: .*paused.*\\n$"));
  const QRegularExpressionMatch match = said.match(run.err);
  ASSERT_TRUE(match.hasMatch()) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Everywhere203: job %1, 1 page").arg(match.captured(1))))
      << run.out.toStdString();
  EXPECT_EQ(shared->at203->waitForDocuments(before + 1).size(), before + 1) << "the job prints once the queue runs";
}

// Last: the printer application stops. The job stays queued, and guias-print
// says that its printer does not answer, naming the job.
TEST_F(DriverlessPrintTest, AJobForAPrinterThatIsGoneIsSaid) {
  shared->application->stop();
  const ProcessRun run = print(QStringLiteral("LabelApp"), {shared->codes[0]});
  EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
  const QRegularExpression said(
      QStringLiteral("^guias-print: Job (\\d+) on \"LabelApp\" is queued but not printing: the printer at "
                     "127.0.0.1:\\d+ does not answer.*\\n$"));
  const QRegularExpressionMatch match = said.match(run.err);
  ASSERT_TRUE(match.hasMatch()) << run.err.toStdString();
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "LabelApp", 0, CUPS_WHICHJOBS_ACTIVE);
  bool queued = false;
  for (int i = 0; i < count; ++i) queued = queued || jobs[i].id == match.captured(1).toInt();
  cupsFreeJobs(count, jobs);
  EXPECT_TRUE(queued) << "the job is kept to print when the printer is back";
}

}  // namespace

}  // namespace guias

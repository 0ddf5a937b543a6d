/*
 * Prints a filled label through the real Qt print service to the private CUPS queues, then
 * inspects what each queue's device received. On the raw queue the PDF is read back for its title,
 * page count, page size, text and barcodes. On the Zebra queue the ZPL stream is counted.
 * printLabel first checks the PrintOutcome the print loop returns, and the test reads the
 * delivered job only after that.
 */
#include "labels/print/print.h"
#include "platform/qt/qt_print_service.h"
#include "tests/labels/print/label_print_fixture.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"
#include "tests/support/sqlite_label.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// The print loop over the real print service and a private scheduler.
class PrintCupsTest : public LabelQueuesTest {
 protected:
  void SetUp() override {
    LabelQueuesTest::SetUp();
    // The platform is built only for tests that were not skipped, so m_platform is never created
    // without a scheduler to talk to.
    if (!IsSkipped()) m_platform = std::make_unique<PrintPlatform>(m_service);
  }

  // One item's label, filled and printed in Copies copies on Queue.
  void printLabel(const QString& queue, int copies) {
    SqliteLabel label({{"A0001", "TORNILLO HEXAGONAL 3/8", "7501234"}});
    ASSERT_TRUE(label.prepare());
    label.report->printOptions.copies = copies;
    label.report->printOptions.showDialog = false;
    // Zebra is the scheduler's default, so no printer option is set for it and the default choice
    // is what gets exercised.
    if (queue != QStringLiteral("Zebra")) label.report->printOptions.printer = queue;
    const PrintOutcome outcome = print(m_platform->context, *label.report);
    EXPECT_EQ(outcome.refusals, QStringList());
    EXPECT_EQ(outcome.deliveryError, QString());
    // The scheduler's number for the job comes back with the job.
    ASSERT_EQ(outcome.jobs.size(), 1u);
    EXPECT_EQ(outcome.jobs[0].printer, queue);
    EXPECT_GT(outcome.jobs[0].id, 0);
    EXPECT_EQ(outcome.jobs[0].pages, copies);
  }

  QtPrintService m_service;
  std::unique_ptr<PrintPlatform> m_platform;
};

TEST_F(PrintCupsTest, CopiesReachTheRawQueueAsOnePdfThatReadsBack) {
  const size_t before = labelQueues().received(QStringLiteral("Raw")).size();
  printLabel(QStringLiteral("Raw"), 2);

  // Before was counted ahead of printing, so jobs left on the shared queue by earlier tests are
  // not mistaken for this one.
  const std::vector<QByteArray> jobs = newJobs(QStringLiteral("Raw"), before);
  ASSERT_EQ(jobs.size(), 1u) << labelQueues().log().toStdString();
  const QByteArray& pdf = jobs[0];
  EXPECT_EQ(pdfInfoValue(pdf, QStringLiteral("Title")).toStdString(), "Lumaro Document");
  EXPECT_EQ(pdfInfoValue(pdf, QStringLiteral("Pages")).toStdString(), "2");
  // 283 x 142 pts is the 100 x 50 mm label: 100 / 25.4 × 72 = 283.5 and 50 / 25.4 × 72 = 141.7.
  EXPECT_EQ(pdfInfoValue(pdf, QStringLiteral("Page size")).toStdString(), "283 x 142 pts");
  const QString text = pdfText(pdf);
  EXPECT_EQ(text.count(QStringLiteral("CODIGO:")), 2) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("A0001")), 2) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("TORNILLO HEXAGONAL 3/8")), 2) << text.toStdString();
  EXPECT_EQ(pdfBarcodes(pdf, 300), QStringList(2, QStringLiteral("CODE-39:7501234")));
}

TEST_F(PrintCupsTest, DefaultLabelPrinterGetsOneLabelPerCopyAt203Dpi) {
  const size_t before = labelQueues().received(QStringLiteral("Zebra")).size();
  printLabel(QStringLiteral("Zebra"), 3);

  const std::vector<QByteArray> jobs = newJobs(QStringLiteral("Zebra"), before);
  // The scheduler's log is printed only when the count is wrong, to show why a job is missing or
  // extra.
  ASSERT_EQ(jobs.size(), 1u) << labelQueues().log().toStdString();
  // One ZPL picture per label, each 799 dots wide: 100 mm at 203 dpi.
  EXPECT_EQ(jobs[0].count("^XG"), 3);
  EXPECT_EQ(jobs[0].count("^PW799"), 3);
}

}  // namespace

}  // namespace guias

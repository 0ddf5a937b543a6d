/*
 * Drives the label print loop against a recording print service whose one printer, Zebra, is the
 * default. The tests check what the loop hands over: the jobs and their pages, the settings block
 * of each page, the progress window's messages and the returned PrintOutcome. PrintTest fills
 * labels from rows through SqliteLabel, and its helpers read the recorded service calls and page
 * texts back. Parameterised suites cover copies and page selection. Single tests cover missing or
 * invalid printers, Cancel, service errors and problems with a single page.
 */
#include "labels/print/print.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "tests/labels/print/label_print_fixture.h"
#include "tests/support/gui_application.h"
#include "tests/support/sqlite_label.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

using Rows = SqliteLabel::Rows;

const Rows oneItem{{"A0001", "TORNILLO HEXAGONAL 3/8", "7501234"}};
const Rows threeItems{{"A0001", "TORNILLO", "111"}, {"B0002", "TUERCA", "222"}, {"C0003", "ARANDELA", "333"}};

// One label printer, the system's default, on a recording print service.
class PrintTest : public ::testing::Test {
 protected:
  PrintTest() { m_service.addPrinter(QStringLiteral("Zebra")); }
  void SetUp() override {
    ensureGuiApplication();
    // Most tests leave the printer option empty, so the default set here is where their jobs go.
    m_service.setDefaultPrinter(QStringLiteral("Zebra"));
  }

  // The label filled from Rows, to be printed without a dialog.
  static std::unique_ptr<SqliteLabel> label(const Rows& rows, int copies = 1) {
    auto label = std::make_unique<SqliteLabel>(rows);
    // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
    // a failed fill is reported and the test goes on.
    EXPECT_TRUE(label->prepare());
    label->report->printOptions.copies = copies;
    label->report->printOptions.showDialog = false;
    return label;
  }

  // The settings blocks applied while a job was open.
  std::vector<QString> callsInJobs(const QString& call) const {
    std::vector<QString> found;
    bool inJob = false;
    // inJob is switched on at startdoc and off at enddoc before the comparison, so a matching call
    // made before a job opens or after it ends is not collected.
    for (const QString& c : m_service.calls()) {
      if (c.startsWith(QStringLiteral("startdoc"))) inJob = true;
      if (c == QStringLiteral("enddoc")) inJob = false;
      if (inJob && c == call) found.push_back(c);
    }
    return found;
  }

  // The item codes of the printed pages, in order.
  static QStringList codesOf(const RecordingPrintService::Job& job) {
    QStringList codes;
    for (const auto& page : job.pages)
      for (const QString& text : textsOn(page))
        if (text.size() == 5 && text[1] == QLatin1Char('0')) codes << text;
    return codes;
  }

  RecordingPrintService m_service;
  PrintPlatform m_platform{m_service};
};

// ---------------------------------------------------------------------------
// Copies

struct CopiesCase {
  // copies and collate are the options given; pages is how many pages the job must carry, and
  // driverCopies is the copy count expected in each page's settings block.
  const char* name;
  int copies;
  bool collate;
  int pages;
  int driverCopies;
};
// Without PrintTo, gtest would print the struct's raw bytes in failure messages instead of the
// case name.
void PrintTo(const CopiesCase& testCase, std::ostream* out) { *out << testCase.name; }

class PrintCopiesTest : public PrintTest, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(PrintCopiesTest, CopiesAreOneJobWithTheLabelsSettingsSentOnce) {
  const CopiesCase& c = GetParam();
  const auto l = label(oneItem, c.copies);
  l->report->printOptions.collate = c.collate;
  // A copy taken before printing, so the test can check that print() leaves the options as they
  // were.
  const PrintOptions before = l->report->printOptions;

  const PrintOutcome outcome = print(m_platform.context, *l->report);

  ASSERT_EQ(m_service.jobs().size(), 1u);
  const RecordingPrintService::Job& job = m_service.jobs()[0];
  EXPECT_TRUE(job.ended && !job.aborted);
  EXPECT_EQ(job.docName.toStdString(), "Lumaro Document");
  ASSERT_EQ(static_cast<int>(job.pages.size()), c.pages);
  for (const auto& page : job.pages) {
    EXPECT_EQ(page.settings.paperSize, PaperCode::User);
    EXPECT_EQ(page.settings.paperWidth, 1000);
    EXPECT_EQ(page.settings.paperLength, 500);
    EXPECT_EQ(page.settings.orientation, DeviceOrientation::Portrait);
    // Collated copies become separate pages with 1 in the block; uncollated ones become one page
    // with the count, 3, for the driver.
    EXPECT_EQ(page.settings.copies, c.driverCopies);
    EXPECT_TRUE(textsOn(page).contains(QStringLiteral("CODIGO:")));
    EXPECT_TRUE(textsOn(page).contains(QStringLiteral("A0001")));
  }
  // Settings once per job, before its first page.
  EXPECT_EQ(callsInJobs(QStringLiteral("apply")).size(), 1u);
  const QStringList& calls = m_service.calls();
  // The search for apply starts at startdoc, so it finds the apply inside the job, which must come
  // before the first startpage.
  EXPECT_LT(calls.indexOf(QStringLiteral("apply"), calls.indexOf(QStringLiteral("startdoc Lumaro Document"))),
            calls.indexOf(QStringLiteral("startpage")));

  // Each copy is page 1 of the one-item report, so the window shows "Printing page 1" once for
  // each page sent.
  EXPECT_EQ(m_platform.progress.messages(), QStringList(c.pages, QStringLiteral("Printing page 1")));
  EXPECT_EQ(m_platform.progress.alive(), 0);
  EXPECT_EQ(l->report->printOptions, before);
  EXPECT_EQ(l->report->previewPages().copyNo, 0);
  EXPECT_EQ(outcome.refusals, QStringList());
  EXPECT_EQ(outcome.pagesSent, c.pages);
  // The recording service gives its first job the id 1.
  EXPECT_EQ(outcome.jobs, std::vector<SubmittedJob>({{QStringLiteral("Zebra"), 1, c.pages, {}}}));
  EXPECT_TRUE(outcome.problems.empty());
}

// Zero and negative copies still give one page; only with collate off is the count passed to the
// driver instead of becoming pages.
INSTANTIATE_TEST_SUITE_P(Cases, PrintCopiesTest,
                         ::testing::Values(CopiesCase{"ThreeCollated", 3, true, 3, 1},
                                           CopiesCase{"ZeroPrintsOnce", 0, true, 1, 1},
                                           CopiesCase{"NegativePrintsOnce", -2, true, 1, 1},
                                           CopiesCase{"ThreeLeftToTheDriver", 3, false, 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Which pages, in which order

struct OrderCase {
  const char* name;
  // pageNumbers is the text of the page list, empty for all pages; codes are the item codes
  // expected, in printed order.
  const char* pageNumbers;
  bool reverse;
  PrintPages printPages;
  QStringList codes;
};
void PrintTo(const OrderCase& testCase, std::ostream* out) { *out << testCase.name; }

class PrintOrderTest : public PrintTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(PrintOrderTest, PagesComeInTheOrderTheOptionsAskFor) {
  const OrderCase& c = GetParam();
  const auto l = label(threeItems);
  // With three items, page 1 is A0001, page 2 B0002 and page 3 C0003, so the codes show which
  // pages were printed and in what order.
  l->report->printOptions.pageNumbers = QString::fromLatin1(c.pageNumbers);
  l->report->printOptions.reverse = c.reverse;
  l->report->printOptions.printPages = c.printPages;
  print(m_platform.context, *l->report);
  ASSERT_EQ(m_service.printedJobs().size(), 1u);
  EXPECT_EQ(codesOf(*m_service.printedJobs()[0]), c.codes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintOrderTest,
    ::testing::Values(OrderCase{"All", "", false, PrintPages::All, {"A0001", "B0002", "C0003"}},
                      OrderCase{"Reverse", "", true, PrintPages::All, {"C0003", "B0002", "A0001"}},
                      OrderCase{"Odd", "", false, PrintPages::Odd, {"A0001", "C0003"}},
                      OrderCase{"Even", "", false, PrintPages::Even, {"B0002"}},
                      OrderCase{"Numbers", "3, 1", false, PrintPages::All, {"C0003", "A0001"}},
                      OrderCase{"RangeAndOneOutside", "2-3,9,x", false, PrintPages::All, {"B0002", "C0003"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Printers that cannot print

TEST_F(PrintTest, NoPrinterInstalledSaysSoOnceAndOpensNoWindow) {
  RecordingPrintService empty;
  PrintPlatform noPrinters(empty);
  const auto l = label(oneItem, 3);

  const PrintOutcome outcome = print(noPrinters.context, *l->report);
  EXPECT_TRUE(outcome.noPrinters);
  // The copies option keeps its 3 although nothing printed.
  EXPECT_EQ(outcome.refusals, QStringList({"No printers installed on your system"}));
  EXPECT_EQ(noPrinters.progress.created(), 0);
  EXPECT_TRUE(empty.jobs().empty());
  EXPECT_EQ(l->report->printOptions.copies, 3);
}

TEST_F(PrintTest, PrinterWithoutResolutionIsNotValidAtTheListAndAtEveryPrint) {
  m_service.printer(QStringLiteral("Zebra")).dpiX = 0;
  const auto l = label(oneItem);

  const PrintOutcome first = print(m_platform.context, *l->report);
  EXPECT_FALSE(first.noPrinters);
  // The first print reports the printer twice, once when the context builds its list and once for
  // the print itself; the second print reuses the list and reports it once.
  EXPECT_EQ(first.refusals, QStringList(2, QStringLiteral("Printer selected is not valid")));
  EXPECT_EQ(print(m_platform.context, *l->report).refusals, QStringList(1, QStringLiteral("Printer selected is not valid")));
  EXPECT_EQ(m_platform.progress.created(), 0);
  EXPECT_TRUE(m_service.jobs().empty());
}

TEST_F(PrintTest, PrinterNamedDefaultIsUsedInsteadOfTheSystemDefault) {
  m_service.addPrinter(QStringLiteral("DEFAULT"));
  const auto l = label(oneItem);
  print(m_platform.context, *l->report);
  ASSERT_EQ(m_service.printedJobs().size(), 1u);
  EXPECT_EQ(m_service.printedJobs()[0]->printer.toStdString(), "DEFAULT");
}

// ---------------------------------------------------------------------------
// Cancel

TEST_F(PrintTest, CancelDuringCopyTwoOfFiveEndsTheJobAfterCopyThree) {
  const auto l = label(oneItem, 5);
  // Each page pauses twice: at its progress report and after it ended. The
  // third pause is copy 2's report: Cancel is pressed while it shows.
  m_platform.pump.calls = 0;  // the fill paused too
  m_platform.pump.onCall = [this](int call) {
    if (call == 3) m_platform.progress.pressCancel();
  };
  // Cancel comes while copy 2 shows, yet copies 2 and 3 are both in the job; the job is ended, not
  // aborted, so 3 pages print and no abortdoc is recorded.
  print(m_platform.context, *l->report);

  ASSERT_EQ(m_service.printedJobs().size(), 1u);
  EXPECT_EQ(m_service.printedJobs()[0]->pages.size(), 3u);
  EXPECT_EQ(m_service.calls().filter(QStringLiteral("abortdoc")).size(), 0);
  // The report stays cancelled until its next fill or print.
  EXPECT_TRUE(l->report->engine()->terminated);
  EXPECT_EQ(m_platform.progress.alive(), 0);
}

TEST_F(PrintTest, CancelWithPagesOfTheCopyLeftDropsTheWholeJob) {
  const auto l = label(threeItems, 2);
  m_platform.pump.calls = 0;
  m_platform.pump.onCall = [this](int call) {
    // With three pages per copy, the first pump call is page 1's progress report, so Cancel comes
    // while pages 2 and 3 of copy 1 are still to come.
    if (call == 1) m_platform.progress.pressCancel();
  };
  print(m_platform.context, *l->report);

  // Page 2 is drawn and notices the Cancel; page 3 abandons the job, and the
  // copies loop's own end afterwards does no harm.
  ASSERT_EQ(m_service.jobs().size(), 1u);
  EXPECT_TRUE(m_service.jobs()[0].aborted);
  EXPECT_EQ(m_service.jobs()[0].pages.size(), 2u);
  EXPECT_TRUE(m_service.printedJobs().empty());
  const QStringList& calls = m_service.calls();
  // Keeping only the "doc" calls from abortdoc on shows that two enddocs follow the abort and that
  // no new startdoc follows it.
  EXPECT_EQ(calls.mid(calls.indexOf(QStringLiteral("abortdoc"))).filter(QStringLiteral("doc")),
            QStringList({"abortdoc", "enddoc", "enddoc"}));
  EXPECT_EQ(m_platform.progress.alive(), 0);
}

TEST_F(PrintTest, NextPrintClearsAnEarlierCancel) {
  const auto l = label(oneItem, 2);
  // Set as if an earlier print had been cancelled; print() must clear it, or no copy would be
  // sent.
  l->report->engine()->terminated = true;
  print(m_platform.context, *l->report);
  ASSERT_EQ(m_service.printedJobs().size(), 1u);
  EXPECT_EQ(m_service.printedJobs()[0]->pages.size(), 2u);
}

// ---------------------------------------------------------------------------
// The job

TEST_F(PrintTest, EmptyReportOpensAndClosesTheWindowWithoutAJob) {
  SqliteLabel l(oneItem);  // never filled: no prepared pages
  const PrintOutcome outcome = print(m_platform.context, *l.report);
  EXPECT_FALSE(outcome.noPrinters);
  EXPECT_TRUE(outcome.jobs.empty());
  EXPECT_TRUE(m_service.jobs().empty());
  // The window is still created, started with an empty text and destroyed, though no job is
  // opened.
  EXPECT_EQ(m_platform.progress.calls(), QStringList({"create", "start ", "destroy"}));
}

TEST_F(PrintTest, SettingsAreSentAgainOnlyForAPageThatDiffers) {
  const auto l = label(oneItem);
  PreviewPages pages;
  ReportPage a4;
  a4.setPaperSize(static_cast<int>(PaperCode::A4));
  ReportPage label;
  label.setPaperWidth(100);
  label.setPaperHeight(50);
  pages.addSourcePage(a4);
  pages.addPage(a4);
  pages.addPage(a4);
  pages.addSourcePage(label);
  pages.addPage(label);
  pages.addPage(label);
  print(m_platform.context, pages, *l->report);

  // Four pages in two runs of equal paper need two blocks: one before page 1 (A4) and one before
  // page 3 (the 100 x 50 label). Pages 2 and 4 match the page before them.
  ASSERT_EQ(callsInJobs(QStringLiteral("apply")).size(), 2u);
  ASSERT_EQ(m_service.printedJobs().size(), 1u);
  const auto& printed = m_service.printedJobs()[0]->pages;
  ASSERT_EQ(printed.size(), 4u);
  EXPECT_EQ(printed[1].settings.paperSize, PaperCode::A4);
  EXPECT_EQ(printed[2].settings.paperSize, PaperCode::User);
  EXPECT_EQ(printed[3].settings.paperSize, PaperCode::User);
}

TEST_F(PrintTest, DrawingIsShiftedByTheMarginsInWholeMillimetres) {
  // 12 pixels at 203 dpi are 1.50 mm, kept as 2 mm: the label moves 2 × 203 / 25.4
  // = 15.98 pixels up and left, not 12, and lands about 0.5 mm off its place.
  RecordingPrintService::PrinterSetup& strips = m_service.addPrinter(QStringLiteral("Strips"));
  strips.leftOffset = strips.topOffset = 12;
  const auto l = label(oneItem);
  print(m_platform.context, *l->report);
  // The same report is printed again on Strips; the first job, on Zebra with no offsets, is the
  // reference position.
  l->report->printOptions.printer = QStringLiteral("Strips");
  print(m_platform.context, *l->report);

  ASSERT_EQ(m_service.printedJobs().size(), 2u);
  const auto caption = [](const RecordingPrintService::Job& job) {
    for (const RecordingCanvas::Text& text : job.pages.at(0).canvas->texts())
      if (text.text == QStringLiteral("CODIGO:")) return text.deviceAt;
    return QPointF(-1, -1);
  };
  // Zebra's position minus Strips' position is positive when Strips draws the caption further up
  // and left.
  const QPointF shift = caption(*m_service.printedJobs()[0]) - caption(*m_service.printedJobs()[1]);
  EXPECT_NEAR(shift.x(), 15.98, 0.5);
  EXPECT_NEAR(shift.y(), 15.98, 0.5);
}

TEST_F(PrintTest, ErrorFromAPageDropsTheJobClosesTheWindowAndRestoresTheOptions) {
  m_service.printer(QStringLiteral("Zebra")).failStartPage = true;
  const auto l = label(oneItem, 0);

  // print() lets the service's error through, after aborting the job, closing the window and
  // restoring the options, as checked below.
  EXPECT_THROW(print(m_platform.context, *l->report), PrintServiceError);
  EXPECT_EQ(l->report->printOptions.copies, 0);
  EXPECT_EQ(l->report->previewPages().copyNo, 0);
  EXPECT_EQ(m_platform.progress.alive(), 0);
  ASSERT_EQ(m_service.jobs().size(), 1u);
  EXPECT_TRUE(m_service.jobs()[0].aborted);
}

// ---------------------------------------------------------------------------
// What comes back

TEST_F(PrintTest, AJobTheServiceDidNotTakeComesBackAsTheDeliveryErrorWithNoJob) {
  // The service rejects the job only at its end, so the error comes back in deliveryError instead
  // of being thrown.
  m_service.printer(QStringLiteral("Zebra")).failEndDoc = true;
  const auto l = label(oneItem, 2);

  const PrintOutcome outcome = print(m_platform.context, *l->report);
  EXPECT_EQ(outcome.deliveryError, QStringLiteral("The printer \"Zebra\" did not take the job: The printer went away"));
  EXPECT_TRUE(outcome.jobs.empty());
  // Both copies were already sent when the end of the job failed.
  EXPECT_EQ(outcome.pagesSent, 2);
  EXPECT_EQ(m_platform.progress.alive(), 0);
  EXPECT_EQ(l->report->printOptions.copies, 2);
}

// The second item's value cannot be an EAN-13: its page is printed with the
// error text, and only that page answers for it, once over both copies.
TEST_F(PrintTest, ASymbolThatCannotBeDrawnIsAProblemOfItsPageOnly) {
  SqliteLabel l({{"A0001", "TORNILLO", "5901234123457"}, {"B0002", "TUERCA", "59012341234X"},
                 {"C0003", "ARANDELA", "5901234123457"}});
  auto* barcode = dynamic_cast<BarcodeView*>(l.report->findObject(QStringLiteral("BarCode2")));
  ASSERT_NE(barcode, nullptr);
  barcode->barType = BarcodeType::CodeEAN13;
  barcode->fitToBounds = true;
  // The type is changed before prepare(), so the fill draws the barcode as EAN-13.
  ASSERT_TRUE(l.prepare());
  l.report->printOptions.copies = 2;

  const PrintOutcome outcome = print(m_platform.context, *l.report);
  const QString error = QStringLiteral("TfrxBarcode: \"59012341234X\" cannot be encoded in EAN-13 (digits only)");
  // Page index 1 is the second of the three pages; it is named once, although both copies print
  // it.
  EXPECT_EQ(outcome.problems, std::vector<PageProblem>({{1, error}}));
  EXPECT_EQ(outcome.problemTexts(), QStringList({error}));
  EXPECT_EQ(outcome.problemTexts(0, 1), QStringList());
  // The range form returns the error only when the range covers page index 1.
  EXPECT_EQ(outcome.problemTexts(1, 2), QStringList({error}));
  // 3 pages × 2 copies = 6 pages sent, the failing page included.
  EXPECT_EQ(outcome.pagesSent, 6);
}

}  // namespace

}  // namespace guias

#include "labels/print/print.h"
#include "labels/template/label_template.h"
#include "tests/labels/print/label_print_fixture.h"
#include "tests/support/gui_application.h"

#include <gtest/gtest.h>

namespace {

using TRows = TLabelReport::TRows;

const TRows OneItem{{"A0001", "TORNILLO HEXAGONAL 3/8", "7501234"}};
const TRows ThreeItems{{"A0001", "TORNILLO", "111"}, {"B0002", "TUERCA", "222"}, {"C0003", "ARANDELA", "333"}};

// One label printer, the system's default, on a recording print service.
class PrintTest : public ::testing::Test {
protected:
  PrintTest() { Service.AddPrinter(QStringLiteral("Zebra")); }
  void SetUp() override {
    EnsureGuiApplication();
    Service.SetDefaultPrinter(QStringLiteral("Zebra"));
  }

  // The label filled from Rows, to be printed without a dialog.
  static std::unique_ptr<TLabelReport> Label(const TRows& Rows, int Copies = 1) {
    auto Label = std::make_unique<TLabelReport>(Rows);
    EXPECT_TRUE(Label->Prepare());
    Label->Report->PrintOptions.Copies = Copies;
    Label->Report->PrintOptions.ShowDialog = false;
    return Label;
  }

  // The settings blocks applied while a job was open.
  std::vector<QString> CallsInJobs(const QString& Call) const {
    std::vector<QString> Found;
    bool InJob = false;
    for (const QString& C : Service.Calls()) {
      if (C.startsWith(QStringLiteral("startdoc"))) InJob = true;
      if (C == QStringLiteral("enddoc")) InJob = false;
      if (InJob && C == Call) Found.push_back(C);
    }
    return Found;
  }

  // The item codes of the printed pages, in order.
  static QStringList CodesOf(const TRecordingPrintService::TJob& Job) {
    QStringList Codes;
    for (const auto& Page : Job.Pages)
      for (const QString& Text : TextsOn(Page))
        if (Text.size() == 5 && Text[1] == QLatin1Char('0')) Codes << Text;
    return Codes;
  }

  TRecordingPrintService Service;
  TPrintPlatform Platform{Service};
};

// ---------------------------------------------------------------------------
// Copies

struct TCopiesCase {
  const char* Name;
  int Copies;
  bool Collate;
  int Pages;
  int DriverCopies;
};
void PrintTo(const TCopiesCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PrintCopiesTest : public PrintTest, public ::testing::WithParamInterface<TCopiesCase> {};

TEST_P(PrintCopiesTest, CopiesAreOneJobWithTheLabelsSettingsSentOnce) {
  const TCopiesCase& C = GetParam();
  const auto L = Label(OneItem, C.Copies);
  L->Report->PrintOptions.Collate = C.Collate;
  const TfrxPrintOptions Before = L->Report->PrintOptions;

  EXPECT_TRUE(Print(*L->Report));

  ASSERT_EQ(Service.Jobs().size(), 1u);
  const TRecordingPrintService::TJob& Job = Service.Jobs()[0];
  EXPECT_TRUE(Job.Ended && !Job.Aborted);
  EXPECT_EQ(Job.DocName.toStdString(), "Lumaro Document");
  ASSERT_EQ(static_cast<int>(Job.Pages.size()), C.Pages);
  for (const auto& Page : Job.Pages) {
    EXPECT_EQ(Page.Settings.dmPaperSize, 256);
    EXPECT_EQ(Page.Settings.dmPaperWidth, 1000);
    EXPECT_EQ(Page.Settings.dmPaperLength, 500);
    EXPECT_EQ(Page.Settings.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(Page.Settings.dmCopies, C.DriverCopies);
    EXPECT_TRUE(TextsOn(Page).contains(QStringLiteral("CODIGO:")));
    EXPECT_TRUE(TextsOn(Page).contains(QStringLiteral("A0001")));
  }
  // Settings once per job, before its first page.
  EXPECT_EQ(CallsInJobs(QStringLiteral("apply")).size(), 1u);
  const QStringList& Calls = Service.Calls();
  EXPECT_LT(Calls.indexOf(QStringLiteral("apply"), Calls.indexOf(QStringLiteral("startdoc Lumaro Document"))),
            Calls.indexOf(QStringLiteral("startpage")));

  EXPECT_EQ(Platform.Progress.Messages(), QStringList(C.Pages, QStringLiteral("Printing page 1")));
  EXPECT_EQ(Platform.Progress.Alive(), 0);
  EXPECT_EQ(L->Report->PrintOptions, Before);
  EXPECT_EQ(L->Report->PreviewPages().CopyNo, 0);
  EXPECT_TRUE(Platform.Messages.Texts.isEmpty()) << Platform.Messages.Texts.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintCopiesTest,
                         ::testing::Values(TCopiesCase{"ThreeCollated", 3, true, 3, 1},
                                           TCopiesCase{"ZeroPrintsOnce", 0, true, 1, 1},
                                           TCopiesCase{"NegativePrintsOnce", -2, true, 1, 1},
                                           TCopiesCase{"ThreeLeftToTheDriver", 3, false, 1, 3}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------------------
// Which pages, in which order

struct TOrderCase {
  const char* Name;
  const char* PageNumbers;
  bool Reverse;
  TfrxPrintPages PrintPages;
  QStringList Codes;
};
void PrintTo(const TOrderCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PrintOrderTest : public PrintTest, public ::testing::WithParamInterface<TOrderCase> {};

TEST_P(PrintOrderTest, PagesComeInTheOrderTheOptionsAskFor) {
  const TOrderCase& C = GetParam();
  const auto L = Label(ThreeItems);
  L->Report->PrintOptions.PageNumbers = QString::fromLatin1(C.PageNumbers);
  L->Report->PrintOptions.Reverse = C.Reverse;
  L->Report->PrintOptions.PrintPages = C.PrintPages;
  Print(*L->Report);
  ASSERT_EQ(Service.PrintedJobs().size(), 1u);
  EXPECT_EQ(CodesOf(*Service.PrintedJobs()[0]), C.Codes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintOrderTest,
    ::testing::Values(TOrderCase{"All", "", false, ppAll, {"A0001", "B0002", "C0003"}},
                      TOrderCase{"Reverse", "", true, ppAll, {"C0003", "B0002", "A0001"}},
                      TOrderCase{"Odd", "", false, ppOdd, {"A0001", "C0003"}},
                      TOrderCase{"Even", "", false, ppEven, {"B0002"}},
                      TOrderCase{"Numbers", "3, 1", false, ppAll, {"C0003", "A0001"}},
                      TOrderCase{"RangeAndOneOutside", "2-3,9,x", false, ppAll, {"B0002", "C0003"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------------------
// Printers that cannot print

TEST_F(PrintTest, NoPrinterInstalledSaysSoOnceAndOpensNoWindow) {
  TRecordingPrintService Empty;
  TPrintPlatform NoPrinters(Empty);
  const auto L = Label(OneItem, 3);

  EXPECT_FALSE(Print(*L->Report));
  EXPECT_EQ(NoPrinters.Messages.Texts, QStringList({"Error: No printers installed on your system"}));
  EXPECT_EQ(NoPrinters.Progress.Created(), 0);
  EXPECT_TRUE(Empty.Jobs().empty());
  EXPECT_EQ(L->Report->PrintOptions.Copies, 3);
}

TEST_F(PrintTest, PrinterWithoutResolutionIsNotValidAtTheListAndAtEveryPrint) {
  Service.Printer(QStringLiteral("Zebra")).DpiX = 0;
  const auto L = Label(OneItem);

  EXPECT_TRUE(Print(*L->Report));
  EXPECT_EQ(Platform.Messages.Texts, QStringList(2, QStringLiteral("Error: Printer selected is not valid")));
  EXPECT_TRUE(Print(*L->Report));
  EXPECT_EQ(Platform.Messages.Texts.size(), 3);
  EXPECT_EQ(Platform.Progress.Created(), 0);
  EXPECT_TRUE(Service.Jobs().empty());
}

TEST_F(PrintTest, PrinterNamedDefaultIsUsedInsteadOfTheSystemDefault) {
  Service.AddPrinter(QStringLiteral("DEFAULT"));
  const auto L = Label(OneItem);
  Print(*L->Report);
  ASSERT_EQ(Service.PrintedJobs().size(), 1u);
  EXPECT_EQ(Service.PrintedJobs()[0]->Printer.toStdString(), "DEFAULT");
}

// ---------------------------------------------------------------------------
// Cancel

TEST_F(PrintTest, CancelDuringCopyTwoOfFiveEndsTheJobAfterCopyThree) {
  const auto L = Label(OneItem, 5);
  // Each page pauses twice: at its progress report and after it ended. The
  // third pause is copy 2's report: Cancel is pressed while it shows.
  Platform.Pump.Calls = 0;  // the fill paused too
  Platform.Pump.OnCall = [this](int Call) {
    if (Call == 3) Platform.Progress.PressCancel();
  };
  Print(*L->Report);

  ASSERT_EQ(Service.PrintedJobs().size(), 1u);
  EXPECT_EQ(Service.PrintedJobs()[0]->Pages.size(), 3u);
  EXPECT_EQ(Service.Calls().filter(QStringLiteral("abortdoc")).size(), 0);
  // The report stays cancelled until its next fill or print.
  EXPECT_TRUE(L->Report->Engine()->Terminated);
  EXPECT_EQ(Platform.Progress.Alive(), 0);
}

TEST_F(PrintTest, CancelWithPagesOfTheCopyLeftDropsTheWholeJob) {
  const auto L = Label(ThreeItems, 2);
  Platform.Pump.Calls = 0;
  Platform.Pump.OnCall = [this](int Call) {
    if (Call == 1) Platform.Progress.PressCancel();
  };
  Print(*L->Report);

  // Page 2 is drawn and notices the Cancel; page 3 abandons the job, and the
  // copies loop's own end afterwards does no harm.
  ASSERT_EQ(Service.Jobs().size(), 1u);
  EXPECT_TRUE(Service.Jobs()[0].Aborted);
  EXPECT_EQ(Service.Jobs()[0].Pages.size(), 2u);
  EXPECT_TRUE(Service.PrintedJobs().empty());
  const QStringList& Calls = Service.Calls();
  EXPECT_EQ(Calls.mid(Calls.indexOf(QStringLiteral("abortdoc"))).filter(QStringLiteral("doc")),
            QStringList({"abortdoc", "enddoc", "enddoc"}));
  EXPECT_EQ(Platform.Progress.Alive(), 0);
}

TEST_F(PrintTest, NextPrintClearsAnEarlierCancel) {
  const auto L = Label(OneItem, 2);
  L->Report->Engine()->Terminated = true;
  Print(*L->Report);
  ASSERT_EQ(Service.PrintedJobs().size(), 1u);
  EXPECT_EQ(Service.PrintedJobs()[0]->Pages.size(), 2u);
}

// ---------------------------------------------------------------------------
// The job

TEST_F(PrintTest, EmptyReportOpensAndClosesTheWindowWithoutAJob) {
  TLabelReport L(OneItem);  // never filled: no prepared pages
  EXPECT_TRUE(Print(*L.Report));
  EXPECT_TRUE(Service.Jobs().empty());
  EXPECT_EQ(Platform.Progress.Calls(), QStringList({"create", "start ", "destroy"}));
}

TEST_F(PrintTest, SettingsAreSentAgainOnlyForAPageThatDiffers) {
  const auto L = Label(OneItem);
  TfrxPreviewPages Pages;
  TfrxReportPage A4;
  A4.SetPaperSize(DMPAPER_A4);
  TfrxReportPage Label;
  Label.SetPaperWidth(100);
  Label.SetPaperHeight(50);
  Pages.AddSourcePage(A4);
  Pages.AddPage(A4);
  Pages.AddPage(A4);
  Pages.AddSourcePage(Label);
  Pages.AddPage(Label);
  Pages.AddPage(Label);
  Print(Pages, *L->Report);

  ASSERT_EQ(CallsInJobs(QStringLiteral("apply")).size(), 2u);
  ASSERT_EQ(Service.PrintedJobs().size(), 1u);
  const auto& Printed = Service.PrintedJobs()[0]->Pages;
  ASSERT_EQ(Printed.size(), 4u);
  EXPECT_EQ(Printed[1].Settings.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(Printed[2].Settings.dmPaperSize, 256);
  EXPECT_EQ(Printed[3].Settings.dmPaperSize, 256);
}

TEST_F(PrintTest, DrawingIsShiftedByTheMarginsInWholeMillimetres) {
  // 12 pixels at 203 dpi are 1.50 mm, kept as 2 mm: the label moves 2 × 203 / 25.4
  // = 15.98 pixels up and left, not 12, and lands about 0.5 mm off its place.
  TRecordingPrintService::TPrinterSetup& Strips = Service.AddPrinter(QStringLiteral("Strips"));
  Strips.LeftOffset = Strips.TopOffset = 12;
  const auto L = Label(OneItem);
  Print(*L->Report);
  L->Report->PrintOptions.Printer = QStringLiteral("Strips");
  Print(*L->Report);

  ASSERT_EQ(Service.PrintedJobs().size(), 2u);
  const auto Caption = [](const TRecordingPrintService::TJob& Job) {
    for (const TRecordingCanvas::TText& Text : Job.Pages.at(0).Canvas->Texts())
      if (Text.Text == QStringLiteral("CODIGO:")) return Text.DeviceAt;
    return QPointF(-1, -1);
  };
  const QPointF Shift = Caption(*Service.PrintedJobs()[0]) - Caption(*Service.PrintedJobs()[1]);
  EXPECT_NEAR(Shift.x(), 15.98, 0.5);
  EXPECT_NEAR(Shift.y(), 15.98, 0.5);
}

TEST_F(PrintTest, ErrorFromAPageDropsTheJobClosesTheWindowAndRestoresTheOptions) {
  Service.Printer(QStringLiteral("Zebra")).FailStartPage = true;
  const auto L = Label(OneItem, 0);

  EXPECT_THROW(Print(*L->Report), EPrintServiceError);
  EXPECT_EQ(L->Report->PrintOptions.Copies, 0);
  EXPECT_EQ(L->Report->PreviewPages().CopyNo, 0);
  EXPECT_EQ(Platform.Progress.Alive(), 0);
  ASSERT_EQ(Service.Jobs().size(), 1u);
  EXPECT_TRUE(Service.Jobs()[0].Aborted);
}

}  // namespace

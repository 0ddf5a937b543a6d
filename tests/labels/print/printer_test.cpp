#include "labels/print/print_messages.h"
#include "labels/print/printers.h"
#include "platform/message_box.h"
#include "tests/support/recording_print_service.h"

#include <gtest/gtest.h>

namespace {

class TShownMessages final : public TMessageBox {
public:
  void Show(const QString& Caption, const QString& Text, TMsgIcon Icon) override {
    Shown.push_back(Caption + QStringLiteral(": ") + Text);
    Icons.push_back(Icon);
  }
  std::vector<QString> Shown;
  std::vector<TMsgIcon> Icons;
};

// The one flag the drivers' blocks carry here: one that no step of ours sets.
constexpr std::uint32_t DriverOwnFlag = 0x00008000;

class PrinterTest : public ::testing::Test {
protected:
  void SetUp() override { Previous = SetMessageBox(&Messages); }
  void TearDown() override { SetMessageBox(Previous); }

  // A label printer at 203 dpi whose driver defaults to the form source (15) and simplex.
  TRecordingPrintService::TPrinterSetup& AddLabelPrinter(const QString& Name) {
    TRecordingPrintService::TPrinterSetup& Setup = Service.AddPrinter(Name);
    Setup.Driver->dmFields = DriverOwnFlag;
    Setup.Driver->dmDefaultSource = 15;
    return Setup;
  }

  static TfrxPrinter& Real(TfrxCustomPrinter* Printer) { return dynamic_cast<TfrxPrinter&>(*Printer); }

  std::vector<std::string> Shown() const {
    std::vector<std::string> Result;
    for (const QString& Text : Messages.Shown) Result.push_back(Text.toStdString());
    return Result;
  }

  TRecordingPrintService Service;
  TShownMessages Messages;
  TMessageBox* Previous = nullptr;
};

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------
// The list

TEST_F(PrinterTest, ListKeepsServiceOrderAndOpensOnlyTheDefaultPrinter) {
  for (const char* Name : {"Office", "Zebra", "Archive"}) AddLabelPrinter(QString::fromLatin1(Name));
  Service.SetDefaultPrinter(QStringLiteral("ZEBRA"));  // the service may spell it otherwise
  const TfrxPrinters Printers(Service);

  EXPECT_EQ(Printers.Printers(), QStringList({"Office", "Zebra", "Archive"}));
  EXPECT_TRUE(Printers.HasPhysicalPrinters());
  EXPECT_EQ(Printers.PrinterIndex(), 1);
  EXPECT_TRUE(Printers.Printer()->Initialized());
  EXPECT_FALSE(Printers.Items(0)->Initialized());
  EXPECT_EQ(Service.Calls().filter(QStringLiteral("open ")), QStringList({"open Zebra"}));
}

TEST_F(PrinterTest, WithoutAKnownDefaultTheFirstPrinterIsCurrent) {
  for (const QString& Default : {QString(), QStringLiteral("Gone")}) {
    TRecordingPrintService Local(QStringList{"First", "Second"}, Default);
    const TfrxPrinters Printers(Local);
    EXPECT_EQ(Printers.PrinterIndex(), 0) << Default.toStdString();
    EXPECT_TRUE(Printers.Printer()->Initialized());
  }
}

TEST_F(PrinterTest, WithoutPrintersTheListHoldsTheVirtualPrinter) {
  const TfrxPrinters Printers(Service);
  ASSERT_EQ(Printers.Count(), 1);
  EXPECT_FALSE(Printers.HasPhysicalPrinters());
  const TfrxCustomPrinter* Virtual = Printers.Printer();
  EXPECT_EQ(Virtual->Name(), QStringLiteral("Virtual"));
  EXPECT_TRUE(Virtual->Initialized());
  EXPECT_EQ(Virtual->DPI(), QPoint(600, 600));
  EXPECT_EQ(Virtual->Paper(), DMPAPER_A4);
  EXPECT_EQ(Virtual->PaperWidth(), 210);
  EXPECT_EQ(Virtual->PaperHeight(), 297);
  EXPECT_EQ(Virtual->Orientation(), poPortrait);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(PrinterTest, SelectPrinterTakesANamedPrinterAnyCaseAndOtherwiseKeepsTheCurrent) {
  for (const char* Name : {"Office", "default", "Zebra"}) AddLabelPrinter(QString::fromLatin1(Name));
  Service.SetDefaultPrinter(QStringLiteral("Zebra"));
  TfrxPrinters Printers(Service);

  Printers.SelectPrinter(QStringLiteral("Nowhere"));
  EXPECT_EQ(Printers.PrinterIndex(), 2);
  Printers.SelectPrinter(QStringLiteral("Default"));
  EXPECT_EQ(Printers.PrinterIndex(), 1);
  EXPECT_TRUE(Printers.Printer()->Initialized());
}

TEST_F(PrinterTest, ProcessListIsBuiltOnceSoALaterDefaultDoesNotMoveIt) {
  for (const char* Name : {"Office", "Zebra"}) AddLabelPrinter(QString::fromLatin1(Name));
  Service.SetDefaultPrinter(QStringLiteral("Zebra"));
  TPrintService* Installed = SetPrintService(&Service);
  frxResetPrinters();

  EXPECT_EQ(frxPrinters().Printer()->Name(), QStringLiteral("Zebra"));
  Service.SetDefaultPrinter(QStringLiteral("Office"));
  EXPECT_EQ(frxPrinters().Printer()->Name(), QStringLiteral("Zebra"));

  frxResetPrinters();
  SetPrintService(Installed);
}

// ---------------------------------------------------------------------------
// Initialising

TEST_F(PrinterTest, PrinterThatCannotBeOpenedOrGivesNoSettingsStaysUninitialisedSilently) {
  AddLabelPrinter(QStringLiteral("Closed")).Opens = false;
  AddLabelPrinter(QStringLiteral("NoDriver")).Driver.reset();
  TfrxPrinters Printers(Service);
  Printers.SetPrinterIndex(1);

  EXPECT_FALSE(Printers.Items(0)->Initialized());
  EXPECT_FALSE(Printers.Items(1)->Initialized());
  EXPECT_TRUE(Shown().empty());
}

TEST_F(PrinterTest, ResolutionZeroAtInitialisationSaysThePrinterIsNotValidOnce) {
  AddLabelPrinter(QStringLiteral("Broken")).DpiY = 0;
  TfrxPrinters Printers(Service);
  Printers.SetPrinterIndex(0);  // not retried

  EXPECT_FALSE(Printers.Printer()->Initialized());
  EXPECT_EQ(Shown(), Strings({"Error: Printer selected is not valid"}));
  EXPECT_EQ(Messages.Icons, std::vector<TMsgIcon>({TMsgIcon::miError}));
}

TEST_F(PrinterTest, InitialisationRemembersTheDriversDefaults) {
  TRecordingPrintService::TPrinterSetup& Setup = AddLabelPrinter(QStringLiteral("Zebra"));
  Setup.Driver->dmDuplex = DMDUP_VERTICAL;
  Setup.Driver->dmOrientation = DMORIENT_LANDSCAPE;
  Setup.Bins = {{DMBIN_AUTO, QStringLiteral("Auto")}, {15, QStringLiteral("Form")}};
  const TfrxPrinters Printers(Service);
  const TfrxCustomPrinter& P = *Printers.Printer();

  EXPECT_EQ(P.DefPaper(), DMPAPER_A4);
  EXPECT_EQ(P.DefBin(), 15);
  EXPECT_EQ(P.DefDuplex(), DMDUP_VERTICAL);
  EXPECT_EQ(P.DefOrientation(), poLandscape);
  // A4 turned, as the device reports it.
  EXPECT_EQ(P.DefPaperWidth(), 297);
  EXPECT_EQ(P.DefPaperHeight(), 210);
  EXPECT_EQ(P.Bins(), Setup.Bins);
  EXPECT_EQ(P.Bin(), -1);
  EXPECT_EQ(P.Duplex(), -1);
}

// ---------------------------------------------------------------------------
// Device geometry

struct TGeometryCase {
  const char* Name;
  int Dpi, Left, Top, Right, Bottom;
  int PaperWidth, PaperHeight, LeftMargin, TopMargin, RightMargin, BottomMargin;
};
void PrintTo(const TGeometryCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PrinterGeometryTest : public PrinterTest, public ::testing::WithParamInterface<TGeometryCase> {};

// The label's 100 x 50 mm paper; pixels become whole millimetres one value at a time.
TEST_P(PrinterGeometryTest, MarginsAreWholeMillimetresOfTheDevicesOffsets) {
  const TGeometryCase& C = GetParam();
  TRecordingPrintService::TPrinterSetup& Setup = AddLabelPrinter(QStringLiteral("P"));
  Setup.DpiX = Setup.DpiY = C.Dpi;
  Setup.LeftOffset = C.Left;
  Setup.TopOffset = C.Top;
  Setup.RightOffset = C.Right;
  Setup.BottomOffset = C.Bottom;
  const TfrxPrinters Printers(Service);
  Printers.Printer()->SetPrintParams(CustomPaperSize, 100, 50, poPortrait, DefaultBin, dmNone, 1);
  const TfrxCustomPrinter& P = *Printers.Printer();

  EXPECT_EQ(P.DPI(), QPoint(C.Dpi, C.Dpi));
  EXPECT_EQ(P.PaperWidth(), C.PaperWidth);
  EXPECT_EQ(P.PaperHeight(), C.PaperHeight);
  EXPECT_EQ(P.LeftMargin(), C.LeftMargin);
  EXPECT_EQ(P.TopMargin(), C.TopMargin);
  EXPECT_EQ(P.RightMargin(), C.RightMargin);
  EXPECT_EQ(P.BottomMargin(), C.BottomMargin);
}

// 203 dpi: 799 x 400 pixels. 12 px = 1.50 mm -> 2; printable 775 px = 96.97 mm -> 97,
// so the right margin is 100 - 97 - 2 = 1 although the strips are equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterGeometryTest,
    ::testing::Values(TGeometryCase{"EdgeToEdge", 203, 0, 0, 0, 0, 100, 50, 0, 0, 0, 0},
                      TGeometryCase{"TwelvePixelStrips", 203, 12, 12, 12, 12, 100, 50, 2, 2, 1, 1},
                      TGeometryCase{"OfficePrinter", 600, 100, 50, 100, 50, 100, 50, 4, 2, 4, 2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------------------
// The settings block

struct TSettingsCase {
  const char* Name;
  int PaperSize;
  double Width, Height;
  TPrinterOrientation Orientation;
  int Bin;
  TfrxDuplexMode Duplex;
  int Copies;
  int HandBin, HandDuplex;  // chosen by hand, -1 for none
  TDeviceMode Expected;
};
void PrintTo(const TSettingsCase& Case, std::ostream* Out) { *Out << Case.Name; }

constexpr std::uint32_t Written = DriverOwnFlag | DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE;
constexpr std::uint32_t Custom = Written | DM_PAPERLENGTH | DM_PAPERWIDTH;

class PrinterSettingsTest : public PrinterTest, public ::testing::WithParamInterface<TSettingsCase> {};

TEST_P(PrinterSettingsTest, SetPrintParamsWritesTheBlockAndAppliesIt) {
  const TSettingsCase& C = GetParam();
  AddLabelPrinter(QStringLiteral("Zebra"));
  const TfrxPrinters Printers(Service);
  TfrxCustomPrinter& P = *Printers.Printer();
  P.SetBin(C.HandBin);
  P.SetDuplex(C.HandDuplex);
  P.SetPrintParams(C.PaperSize, C.Width, C.Height, C.Orientation, C.Bin, C.Duplex, C.Copies);

  EXPECT_EQ(Real(&P).Mode(), C.Expected);
  ASSERT_FALSE(Service.Applied().empty());
  EXPECT_EQ(Service.Applied().back(), C.Expected);
  EXPECT_EQ(P.Paper(), C.PaperSize);
  EXPECT_EQ(P.Orientation(), C.Orientation);
}

// Expected blocks: {dmFields, dmOrientation, dmPaperSize, dmPaperLength, dmPaperWidth,
// dmCopies, dmDefaultSource, dmDuplex}; the driver's defaults are source 15, simplex.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterSettingsTest,
    ::testing::Values(
        // The label: wider than high and still portrait paper 1000 wide, 500 long.
        TSettingsCase{"Label", 256, 100, 50, poPortrait, 7, dmNone, 1, -1, -1,
                      {Custom, 1, 256, 500, 1000, 1, 15, 1}},
        TSettingsCase{"LandscapeSwapsTheLengths", 256, 100, 50, poLandscape, 7, dmNone, 1, -1, -1,
                      {Custom, 2, 256, 1000, 500, 1, 15, 1}},
        TSettingsCase{"LengthsRoundToTenths", 256, 99.96, 50.04, poPortrait, 7, dmNone, 1, -1, -1,
                      {Custom, 1, 256, 500, 1000, 1, 15, 1}},
        TSettingsCase{"StandardSizeHasNoLengths", 9, 210, 297, poPortrait, 7, dmNone, 1, -1, -1,
                      {Written, 1, 9, 0, 0, 1, 15, 1}},
        TSettingsCase{"CopiesForTheDriver", 256, 100, 50, poPortrait, 7, dmNone, 3, -1, -1,
                      {Custom, 1, 256, 500, 1000, 3, 15, 1}},
        TSettingsCase{"OtherSourceUnchanged", 256, 100, 50, poPortrait, 4, dmNone, 1, 2, -1,
                      {Custom, 1, 256, 500, 1000, 1, 4, 1}},
        TSettingsCase{"SourceChosenByHand", 256, 100, 50, poPortrait, 7, dmNone, 1, 2, -1,
                      {Custom, 1, 256, 500, 1000, 1, 2, 1}},
        TSettingsCase{"VerticalDuplex", 256, 100, 50, poPortrait, 7, dmVertical, 1, -1, -1,
                      {Custom | DM_DUPLEX, 1, 256, 500, 1000, 1, 15, 2}},
        TSettingsCase{"HorizontalDuplex", 256, 100, 50, poPortrait, 7, dmHorizontal, 1, -1, -1,
                      {Custom | DM_DUPLEX, 1, 256, 500, 1000, 1, 15, 3}},
        TSettingsCase{"SimplexAddsNoDuplexFlag", 256, 100, 50, poPortrait, 7, dmSimplex, 1, -1, -1,
                      {Custom, 1, 256, 500, 1000, 1, 15, 1}},
        TSettingsCase{"DuplexChosenByHand", 256, 100, 50, poPortrait, 7, dmSimplex, 1, -1, 3,
                      {Custom | DM_DUPLEX, 1, 256, 500, 1000, 1, 15, 3}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PrinterTest, SettingsTheDeviceAnswersWithResolutionZeroForKeepTheOldPaper) {
  TRecordingPrintService::TPrinterSetup& Setup = AddLabelPrinter(QStringLiteral("Zebra"));
  const TfrxPrinters Printers(Service);
  TfrxCustomPrinter& P = *Printers.Printer();
  Setup.DpiX = 0;
  P.SetPrintParams(CustomPaperSize, 100, 50, poLandscape, DefaultBin, dmNone, 1);

  EXPECT_EQ(Shown(), Strings({"Error: Printer selected is not valid"}));
  EXPECT_EQ(P.Paper(), DMPAPER_A4);
  EXPECT_EQ(P.Orientation(), poPortrait);
}

// ---------------------------------------------------------------------------
// Jobs

TEST_F(PrinterTest, JobIsNamedByTitleOrLumaroDocument) {
  AddLabelPrinter(QStringLiteral("Zebra"));
  const TfrxPrinters Printers(Service);
  TfrxCustomPrinter& P = *Printers.Printer();
  for (const QString& Title : {QString(), QStringLiteral("Stock labels")}) {
    P.SetTitle(Title);
    P.SetFileName(Title.isEmpty() ? QString() : QStringLiteral("/tmp/out.prn"));
    P.BeginDoc();
    EXPECT_TRUE(P.Printing());
    P.BeginPage();
    EXPECT_NE(P.Canvas(), nullptr);
    P.EndPage();
    EXPECT_EQ(P.Canvas(), nullptr);
    P.EndDoc();
    EXPECT_FALSE(P.Printing());
  }
  ASSERT_EQ(Service.Jobs().size(), 2u);
  EXPECT_EQ(Service.Jobs()[0].DocName, SDefaultDocumentName);
  EXPECT_EQ(Service.Jobs()[0].FileName, QString());
  EXPECT_EQ(Service.Jobs()[1].DocName, QStringLiteral("Stock labels"));
  EXPECT_EQ(Service.Jobs()[1].FileName, QStringLiteral("/tmp/out.prn"));
  EXPECT_EQ(Service.PrintedJobs().size(), 2u);
}

TEST_F(PrinterTest, EndDocSwallowsTheDevicesErrorAndGivesSourceAndDuplexBack) {
  TRecordingPrintService::TPrinterSetup& Setup = AddLabelPrinter(QStringLiteral("Zebra"));
  const TfrxPrinters Printers(Service);
  TfrxCustomPrinter& P = *Printers.Printer();
  P.SetBin(2);
  P.SetDuplex(DMDUP_HORIZONTAL);
  P.BeginDoc();
  P.SetPrintParams(CustomPaperSize, 100, 50, poPortrait, DefaultBin, dmNone, 1);
  P.BeginPage();
  P.EndPage();
  Setup.FailEndDoc = true;
  EXPECT_NO_THROW(P.EndDoc());

  EXPECT_FALSE(P.Printing());
  EXPECT_EQ(P.Bin(), -1);
  EXPECT_EQ(P.Duplex(), -1);
  // The custom paper stays in the block for the rest of the run.
  const TDeviceMode Expected{Custom | DM_DUPLEX, 1, 256, 500, 1000, 1, 15, 1};
  EXPECT_EQ(Real(&P).Mode(), Expected);
  EXPECT_EQ(Service.Applied().back(), Expected);
  EXPECT_EQ(Service.Calls().mid(Service.Calls().indexOf(QStringLiteral("enddoc"))),
            QStringList({"enddoc", "apply"}));
}

TEST_F(PrinterTest, AbortDropsTheJobAndASecondEndDoesNoHarm) {
  AddLabelPrinter(QStringLiteral("Zebra"));
  const TfrxPrinters Printers(Service);
  TfrxCustomPrinter& P = *Printers.Printer();
  P.BeginDoc();
  P.BeginPage();
  P.Abort();
  EXPECT_FALSE(P.Printing());
  EXPECT_NO_THROW(P.EndDoc());

  ASSERT_EQ(Service.Jobs().size(), 1u);
  EXPECT_TRUE(Service.Jobs()[0].Aborted);
  EXPECT_TRUE(Service.PrintedJobs().empty());
}

TEST_F(PrinterTest, VirtualPrinterTakesThePaperItIsGiven) {
  TfrxVirtualPrinter Virtual(QStringLiteral("Virtual"), QString());
  Virtual.Init();
  Virtual.SetPrintParams(CustomPaperSize, 100, 50, poPortrait, DefaultBin, dmNone, 1);
  EXPECT_EQ(Virtual.PaperWidth(), 100);
  EXPECT_EQ(Virtual.PaperHeight(), 50);
  Virtual.SetPrintParams(DMPAPER_A4, 0, 0, poLandscape, DefaultBin, dmNone, 1);
  EXPECT_EQ(Virtual.PaperWidth(), 297);
  EXPECT_EQ(Virtual.PaperHeight(), 210);
  EXPECT_EQ(Virtual.Canvas(), nullptr);
}

}  // namespace

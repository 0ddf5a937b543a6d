/*
 * Tests the printer layer (Printers, CustomPrinter, Printer and VirtualPrinter) on a recording
 * print service whose printers, driver blocks and failures each test configures. It covers the
 * list and its current printer, initialisation from the driver's defaults, and the conversion of
 * device offsets into whole-millimetre margins. It also covers the settings block setPrintParams
 * writes and applies, and the document calls that open, end or abort a job. refused() drains the
 * refusals that a list or printer collected, so each test sees exactly what the user would be
 * told.
 */
#include "labels/print/print_messages.h"
#include "labels/print/printers.h"
#include "labels/print/print_context.h"
#include "tests/support/recording_print_service.h"
#include "tests/support/test_print_context.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// The one flag the drivers' blocks carry here: one that no step of ours sets.
constexpr DeviceField driverOwnFlag{0x00008000};

class PrinterTest : public ::testing::Test {
 protected:
  // A label printer at 203 dpi whose driver defaults to the form source (15) and simplex.
  RecordingPrintService::PrinterSetup& addLabelPrinter(const QString& name) {
    RecordingPrintService::PrinterSetup& setup = m_service.addPrinter(name);
    setup.driver->fields = driverOwnFlag;
    // The driver's fields hold only driverOwnFlag, so any other flag in a written block was added
    // by setPrintParams.
    setup.driver->defaultSource = BinCode{15};
    return setup;
  }

  // dynamic_cast to a reference throws std::bad_cast when the printer is not a Printer, which
  // fails the test instead of reading the wrong object.
  static Printer& real(CustomPrinter* printer) { return dynamic_cast<Printer&>(*printer); }

  // What the printers refused, as the user is told.
  template <class PrinterOrList>
  static std::vector<std::string> refused(PrinterOrList& printers) {
    std::vector<std::string> result;
    // takeRefusals also empties the list, so a second call returns only refusals made since the
    // first.
    for (const QString& text : printers.takeRefusals()) result.push_back(text.toStdString());
    return result;
  }

  RecordingPrintService m_service;
};

using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------
// The list

TEST_F(PrinterTest, ListKeepsServiceOrderAndOpensOnlyTheDefaultPrinter) {
  for (const char* name : {"Office", "Zebra", "Archive"}) addLabelPrinter(QString::fromLatin1(name));
  m_service.setDefaultPrinter(QStringLiteral("ZEBRA"));  // the service may spell it otherwise
  const Printers printers(m_service);

  EXPECT_EQ(printers.printers(), QStringList({"Office", "Zebra", "Archive"}));
  EXPECT_TRUE(printers.hasPhysicalPrinters());
  // Index 1 shows that the default "ZEBRA" matched "Zebra" without regard to case.
  EXPECT_EQ(printers.printerIndex(), 1);
  EXPECT_TRUE(printers.printer()->initialized());
  EXPECT_FALSE(printers.items(0)->initialized());
  // Only the current printer is opened; the others stay uninitialised until chosen.
  EXPECT_EQ(m_service.calls().filter(QStringLiteral("open ")), QStringList({"open Zebra"}));
}

TEST_F(PrinterTest, WithoutAKnownDefaultTheFirstPrinterIsCurrent) {
  for (const QString& fallback : {QString(), QStringLiteral("Gone")}) {
    // An empty default and a name missing from the list both fall back to index 0.
    RecordingPrintService local(QStringList{"First", "Second"}, fallback);
    const Printers printers(local);
    EXPECT_EQ(printers.printerIndex(), 0) << fallback.toStdString();
    EXPECT_TRUE(printers.printer()->initialized());
  }
}

TEST_F(PrinterTest, WithoutPrintersTheListHoldsTheVirtualPrinter) {
  Printers printers(m_service);
  // The service has no printers here, so the list holds the virtual printer alone.
  ASSERT_EQ(printers.count(), 1);
  EXPECT_FALSE(printers.hasPhysicalPrinters());
  const CustomPrinter* virtualPrinter = printers.printer();
  EXPECT_EQ(virtualPrinter->name(), QStringLiteral("Virtual"));
  EXPECT_TRUE(virtualPrinter->initialized());
  EXPECT_EQ(virtualPrinter->dpi(), QPoint(600, 600));
  EXPECT_EQ(virtualPrinter->paper(), PaperCode::A4);
  EXPECT_EQ(virtualPrinter->paperWidth(), 210);
  EXPECT_EQ(virtualPrinter->paperHeight(), 297);
  EXPECT_EQ(virtualPrinter->orientation(), PrinterOrientation::Portrait);
  EXPECT_TRUE(refused(printers).empty());
}

TEST_F(PrinterTest, SelectPrinterTakesANamedPrinterAnyCaseAndOtherwiseKeepsTheCurrent) {
  for (const char* name : {"Office", "default", "Zebra"}) addLabelPrinter(QString::fromLatin1(name));
  m_service.setDefaultPrinter(QStringLiteral("Zebra"));
  Printers printers(m_service);

  printers.selectPrinter(QStringLiteral("Nowhere"));
  // An unknown name leaves the current printer, Zebra at index 2; "Default" then finds "default"
  // at index 1 in spite of the case.
  EXPECT_EQ(printers.printerIndex(), 2);
  printers.selectPrinter(QStringLiteral("Default"));
  EXPECT_EQ(printers.printerIndex(), 1);
  EXPECT_TRUE(printers.printer()->initialized());
}

TEST_F(PrinterTest, ContextListIsBuiltOnceSoALaterDefaultDoesNotMoveIt) {
  for (const char* name : {"Office", "Zebra"}) addLabelPrinter(QString::fromLatin1(name));
  m_service.setDefaultPrinter(QStringLiteral("Zebra"));
  TestPrintContext printing(m_service);

  EXPECT_EQ(printing.context.printers().printer()->name(), QStringLiteral("Zebra"));
  m_service.setDefaultPrinter(QStringLiteral("Office"));
  // The default changed after the first printers() call, yet printersFound() still has Zebra
  // current: the list is not rebuilt.
  EXPECT_EQ(printing.context.printersFound().printer()->name(), QStringLiteral("Zebra"));
}

// ---------------------------------------------------------------------------
// Initialising

TEST_F(PrinterTest, PrinterThatCannotBeOpenedOrGivesNoSettingsStaysUninitialisedSilently) {
  addLabelPrinter(QStringLiteral("Closed")).opens = false;
  addLabelPrinter(QStringLiteral("NoDriver")).driver.reset();
  Printers printers(m_service);
  // Choosing index 1 tries to initialise NoDriver; neither printer gets initialised, and no
  // refusal is recorded for a printer that cannot be opened or has no settings.
  printers.setPrinterIndex(1);

  EXPECT_FALSE(printers.items(0)->initialized());
  EXPECT_FALSE(printers.items(1)->initialized());
  EXPECT_TRUE(refused(printers).empty());
}

TEST_F(PrinterTest, ResolutionZeroAtInitialisationSaysThePrinterIsNotValidOnce) {
  addLabelPrinter(QStringLiteral("Broken")).dpiY = 0;
  Printers printers(m_service);
  // The broken printer is already current, so choosing it again makes no second attempt and no
  // second refusal.
  printers.setPrinterIndex(0);  // not retried

  EXPECT_FALSE(printers.printer()->initialized());
  EXPECT_EQ(refused(printers), Strings({"Printer selected is not valid"}));
  EXPECT_TRUE(refused(printers).empty()) << "each refusal is told once";
}

TEST_F(PrinterTest, InitialisationRemembersTheDriversDefaults) {
  RecordingPrintService::PrinterSetup& setup = addLabelPrinter(QStringLiteral("Zebra"));
  setup.driver->duplex = DeviceDuplex::Vertical;
  setup.driver->orientation = DeviceOrientation::Landscape;
  // The bins are reported back by the initialised printer as the driver listed them.
  setup.bins = {{static_cast<int>(BinCode::Auto), QStringLiteral("Auto")}, {15, QStringLiteral("Form")}};
  const Printers printers(m_service);
  const CustomPrinter& p = *printers.printer();

  EXPECT_EQ(p.defPaper(), PaperCode::A4);
  EXPECT_EQ(p.defBin(), BinCode{15});
  EXPECT_EQ(p.defDuplex(), DeviceDuplex::Vertical);
  EXPECT_EQ(p.defOrientation(), PrinterOrientation::Landscape);
  // A4 turned, as the device reports it.
  EXPECT_EQ(p.defPaperWidth(), 297);
  EXPECT_EQ(p.defPaperHeight(), 210);
  EXPECT_EQ(p.bins(), setup.bins);
  // No source or duplex is chosen by hand until setBin or setDuplex is called.
  EXPECT_EQ(p.bin(), std::nullopt);
  EXPECT_EQ(p.duplex(), std::nullopt);
}

// ---------------------------------------------------------------------------
// Device geometry

struct GeometryCase {
  const char* name;
  // Resolution and the four offsets are device inputs in pixels; the rest are the expected results
  // in millimetres.
  int dpi, left, top, right, bottom;
  int paperWidth, paperHeight, leftMargin, topMargin, rightMargin, bottomMargin;
};
void PrintTo(const GeometryCase& testCase, std::ostream* out) { *out << testCase.name; }

class PrinterGeometryTest : public PrinterTest, public ::testing::WithParamInterface<GeometryCase> {};

// The label's 100 x 50 mm paper; pixels become whole millimetres one value at a time.
TEST_P(PrinterGeometryTest, MarginsAreWholeMillimetresOfTheDevicesOffsets) {
  // In OfficePrinter, at 600 dpi: left 100 px = 4.23 mm -> 4 and top 50 px = 2.12 mm -> 2. The
  // printable 2162 x 1081 px are 91.5 x 45.8 mm, which round to 92 x 46, leaving a right margin of
  // 4 and a bottom margin of 2.
  const GeometryCase& c = GetParam();
  RecordingPrintService::PrinterSetup& setup = addLabelPrinter(QStringLiteral("P"));
  setup.dpiX = setup.dpiY = c.dpi;
  setup.leftOffset = c.left;
  setup.topOffset = c.top;
  setup.rightOffset = c.right;
  setup.bottomOffset = c.bottom;
  const Printers printers(m_service);
  printers.printer()->setPrintParams(customPaperSize, 100, 50, PrinterOrientation::Portrait, defaultBin,
                                     DuplexMode::None, 1);
  const CustomPrinter& p = *printers.printer();

  EXPECT_EQ(p.dpi(), QPoint(c.dpi, c.dpi));
  EXPECT_EQ(p.paperWidth(), c.paperWidth);
  EXPECT_EQ(p.paperHeight(), c.paperHeight);
  EXPECT_EQ(p.leftMargin(), c.leftMargin);
  EXPECT_EQ(p.topMargin(), c.topMargin);
  EXPECT_EQ(p.rightMargin(), c.rightMargin);
  EXPECT_EQ(p.bottomMargin(), c.bottomMargin);
}

// 203 dpi: 799 x 400 pixels. 12 px = 1.50 mm -> 2; printable 775 px = 96.97 mm -> 97,
// so the right margin is 100 - 97 - 2 = 1 although the strips are equal.
INSTANTIATE_TEST_SUITE_P(Cases, PrinterGeometryTest,
                         ::testing::Values(GeometryCase{"EdgeToEdge", 203, 0, 0, 0, 0, 100, 50, 0, 0, 0, 0},
                                           GeometryCase{"TwelvePixelStrips", 203, 12, 12, 12, 12, 100, 50, 2, 2, 1, 1},
                                           GeometryCase{"OfficePrinter", 600, 100, 50, 100, 50, 100, 50, 4, 2, 4, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The settings block

struct SettingsCase {
  const char* name;
  int paperSize;
  double width, height;
  PrinterOrientation orientation;
  int bin;
  DuplexMode duplex;
  int copies;
  int handBin, handDuplex;  // chosen by hand, -1 for none
  DeviceMode expected;
};
void PrintTo(const SettingsCase& testCase, std::ostream* out) { *out << testCase.name; }

// written holds the flags setPrintParams sets for any paper, next to the driver's own flag, which
// it keeps; custom also carries the two lengths.
constexpr DeviceFields written = driverOwnFlag | DeviceField::Orientation | DeviceField::PaperSize |
                                 DeviceField::Copies | DeviceField::DefaultSource;
constexpr DeviceFields custom = written | DeviceField::PaperLength | DeviceField::PaperWidth;

// A settings block from the codes drivers use: orientation 1 portrait, 2
// landscape; duplex 1 simplex, 2 long edge, 3 short edge.
DeviceMode block(DeviceFields fields, int orientation, int paperSize, int paperLength, int paperWidth, int copies,
                 int defaultSource, int duplex) {
  // The values are given in the order of the block's fields, as the comment above block() lists
  // them.
  return {fields, DeviceOrientation{orientation}, PaperCode{paperSize}, paperLength, paperWidth,
          copies, BinCode{defaultSource},         DeviceDuplex{duplex}};
}

template <class Code>
std::optional<Code> byHand(int code) {
  // A negative code means that nothing was chosen by hand.
  return code < 0 ? std::nullopt : std::optional<Code>(Code{code});
}

class PrinterSettingsTest : public PrinterTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(PrinterSettingsTest, SetPrintParamsWritesTheBlockAndAppliesIt) {
  const SettingsCase& c = GetParam();
  addLabelPrinter(QStringLiteral("Zebra"));
  const Printers printers(m_service);
  CustomPrinter& p = *printers.printer();
  p.setBin(byHand<BinCode>(c.handBin));
  // The hand choices are made before setPrintParams, so that the block it writes sees them.
  p.setDuplex(byHand<DeviceDuplex>(c.handDuplex));
  // Lengths are written in tenths of a millimetre: 100 x 50 mm gives 1000 and 500, and 99.96 and
  // 50.04 give 999.6 and 500.4, rounded to 1000 and 500. With bin 7 the block takes the
  // hand-chosen source 2 or else the driver's 15, while bin 4 is written as given even over a hand
  // choice.
  p.setPrintParams(c.paperSize, c.width, c.height, c.orientation, c.bin, c.duplex, c.copies);

  EXPECT_EQ(real(&p).mode(), c.expected);
  ASSERT_FALSE(m_service.applied().empty());
  // The same block must also be the last one applied to the device.
  EXPECT_EQ(m_service.applied().back(), c.expected);
  EXPECT_EQ(p.paper(), PaperCode{c.paperSize});
  EXPECT_EQ(p.orientation(), c.orientation);
}

// Expected blocks: {fields, orientation, paperSize, paperLength, paperWidth,
// copies, defaultSource, duplex}; the driver's defaults are source 15, simplex.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterSettingsTest,
    ::testing::Values(
        // The label: wider than high and still portrait paper 1000 wide, 500 long.
        SettingsCase{"Label", 256, 100, 50, PrinterOrientation::Portrait, 7, DuplexMode::None, 1, -1, -1,
                     block(custom, 1, 256, 500, 1000, 1, 15, 1)},
        SettingsCase{"LandscapeSwapsTheLengths", 256, 100, 50, PrinterOrientation::Landscape, 7, DuplexMode::None, 1,
                     -1, -1, block(custom, 2, 256, 1000, 500, 1, 15, 1)},
        SettingsCase{"LengthsRoundToTenths", 256, 99.96, 50.04, PrinterOrientation::Portrait, 7, DuplexMode::None, 1,
                     -1, -1, block(custom, 1, 256, 500, 1000, 1, 15, 1)},
        SettingsCase{"StandardSizeHasNoLengths", 9, 210, 297, PrinterOrientation::Portrait, 7, DuplexMode::None, 1, -1,
                     -1, block(written, 1, 9, 0, 0, 1, 15, 1)},
        SettingsCase{"CopiesForTheDriver", 256, 100, 50, PrinterOrientation::Portrait, 7, DuplexMode::None, 3, -1, -1,
                     block(custom, 1, 256, 500, 1000, 3, 15, 1)},
        SettingsCase{"OtherSourceUnchanged", 256, 100, 50, PrinterOrientation::Portrait, 4, DuplexMode::None, 1, 2, -1,
                     block(custom, 1, 256, 500, 1000, 1, 4, 1)},
        SettingsCase{"SourceChosenByHand", 256, 100, 50, PrinterOrientation::Portrait, 7, DuplexMode::None, 1, 2, -1,
                     block(custom, 1, 256, 500, 1000, 1, 2, 1)},
        SettingsCase{"VerticalDuplex", 256, 100, 50, PrinterOrientation::Portrait, 7, DuplexMode::Vertical, 1, -1, -1,
                     block(custom | DeviceField::Duplex, 1, 256, 500, 1000, 1, 15, 2)},
        SettingsCase{"HorizontalDuplex", 256, 100, 50, PrinterOrientation::Portrait, 7, DuplexMode::Horizontal, 1, -1,
                     -1, block(custom | DeviceField::Duplex, 1, 256, 500, 1000, 1, 15, 3)},
        SettingsCase{"SimplexAddsNoDuplexFlag", 256, 100, 50, PrinterOrientation::Portrait, 7, DuplexMode::Simplex, 1,
                     -1, -1, block(custom, 1, 256, 500, 1000, 1, 15, 1)},
        SettingsCase{"DuplexChosenByHand", 256, 100, 50, PrinterOrientation::Portrait, 7, DuplexMode::Simplex, 1, -1, 3,
                     block(custom | DeviceField::Duplex, 1, 256, 500, 1000, 1, 15, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrinterTest, SettingsTheDeviceAnswersWithResolutionZeroForKeepTheOldPaper) {
  RecordingPrintService::PrinterSetup& setup = addLabelPrinter(QStringLiteral("Zebra"));
  const Printers printers(m_service);
  CustomPrinter& p = *printers.printer();
  setup.dpiX = 0;
  // The resolution drops only after initialisation, so the device answers the new block with 0;
  // the printer refuses it and keeps its A4 portrait paper.
  p.setPrintParams(customPaperSize, 100, 50, PrinterOrientation::Landscape, defaultBin, DuplexMode::None, 1);

  EXPECT_EQ(refused(p), Strings({"Printer selected is not valid"}));
  EXPECT_EQ(p.paper(), PaperCode::A4);
  EXPECT_EQ(p.orientation(), PrinterOrientation::Portrait);
}

// ---------------------------------------------------------------------------
// Jobs

TEST_F(PrinterTest, JobIsNamedByTitleOrLumaroDocument) {
  addLabelPrinter(QStringLiteral("Zebra"));
  const Printers printers(m_service);
  CustomPrinter& p = *printers.printer();
  for (const QString& title : {QString(), QStringLiteral("Stock labels")}) {
    p.setTitle(title);
    // An empty title gives the default document name and no file; a title gives that name and the
    // file.
    p.setFileName(title.isEmpty() ? QString() : QStringLiteral("/tmp/out.prn"));
    p.beginDoc();
    EXPECT_TRUE(p.printing());
    p.beginPage();
    EXPECT_NE(p.canvas(), nullptr);
    p.endPage();
    // The canvas exists only between beginPage and endPage.
    EXPECT_EQ(p.canvas(), nullptr);
    p.endDoc();
    EXPECT_FALSE(p.printing());
  }
  ASSERT_EQ(m_service.jobs().size(), 2u);
  EXPECT_EQ(m_service.jobs()[0].docName, defaultDocumentName);
  EXPECT_EQ(m_service.jobs()[0].fileName, QString());
  EXPECT_EQ(m_service.jobs()[1].docName, QStringLiteral("Stock labels"));
  EXPECT_EQ(m_service.jobs()[1].fileName, QStringLiteral("/tmp/out.prn"));
  EXPECT_EQ(m_service.printedJobs().size(), 2u);
}

TEST_F(PrinterTest, EndDocSwallowsTheDevicesErrorAndGivesSourceAndDuplexBack) {
  RecordingPrintService::PrinterSetup& setup = addLabelPrinter(QStringLiteral("Zebra"));
  const Printers printers(m_service);
  CustomPrinter& p = *printers.printer();
  p.setBin(BinCode{2});
  // The hand choices are made before the job opens; endDoc gives both back.
  p.setDuplex(DeviceDuplex::Horizontal);
  p.beginDoc();
  p.setPrintParams(customPaperSize, 100, 50, PrinterOrientation::Portrait, defaultBin, DuplexMode::None, 1);
  p.beginPage();
  p.endPage();
  setup.failEndDoc = true;
  EXPECT_NO_THROW(p.endDoc());

  EXPECT_FALSE(p.printing());
  EXPECT_EQ(p.bin(), std::nullopt);
  EXPECT_EQ(p.duplex(), std::nullopt);
  // The custom paper stays in the block for the rest of the run.
  const DeviceMode expected = block(custom | DeviceField::Duplex, 1, 256, 500, 1000, 1, 15, 1);
  EXPECT_EQ(real(&p).mode(), expected);
  EXPECT_EQ(m_service.applied().back(), expected);
  // One more apply follows enddoc and writes the driver's source 15 and simplex back, while the
  // Duplex flag set by the hand choice stays in the block.
  EXPECT_EQ(m_service.calls().mid(m_service.calls().indexOf(QStringLiteral("enddoc"))),
            QStringList({"enddoc", "apply"}));
}

TEST_F(PrinterTest, AbortDropsTheJobAndASecondEndDoesNoHarm) {
  addLabelPrinter(QStringLiteral("Zebra"));
  const Printers printers(m_service);
  CustomPrinter& p = *printers.printer();
  p.beginDoc();
  p.beginPage();
  // The abort comes with a page still open; the endDoc after it must neither throw nor print the
  // dropped job.
  p.abort();
  EXPECT_FALSE(p.printing());
  EXPECT_NO_THROW(p.endDoc());

  ASSERT_EQ(m_service.jobs().size(), 1u);
  EXPECT_TRUE(m_service.jobs()[0].aborted);
  EXPECT_TRUE(m_service.printedJobs().empty());
}

TEST_F(PrinterTest, VirtualPrinterTakesThePaperItIsGiven) {
  // The virtual printer has no device: setPrintParams takes the paper as given, and landscape A4
  // becomes 297 x 210. No page was begun, so there is no canvas.
  VirtualPrinter virtualPrinter(QStringLiteral("Virtual"), QString());
  virtualPrinter.init();
  virtualPrinter.setPrintParams(customPaperSize, 100, 50, PrinterOrientation::Portrait, defaultBin, DuplexMode::None,
                                1);
  EXPECT_EQ(virtualPrinter.paperWidth(), 100);
  EXPECT_EQ(virtualPrinter.paperHeight(), 50);
  virtualPrinter.setPrintParams(static_cast<int>(PaperCode::A4), 0, 0, PrinterOrientation::Landscape, defaultBin,
                                DuplexMode::None, 1);
  EXPECT_EQ(virtualPrinter.paperWidth(), 297);
  EXPECT_EQ(virtualPrinter.paperHeight(), 210);
  EXPECT_EQ(virtualPrinter.canvas(), nullptr);
}

}  // namespace

}  // namespace guias

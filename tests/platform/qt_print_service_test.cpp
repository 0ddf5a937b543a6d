#include "platform/qt/qt_print_service.h"

#include "platform/canvas.h"
#include "tests/support/gui_application.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"

#include <gtest/gtest.h>

namespace {

// Two queues on the private scheduler: a raw one that passes our PDF on as it
// is, and one on CUPS's sample ZPL label driver (203 dpi by default).
class QtPrintServiceTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!TPrivateCups::Available()) return;
    TPrivateCups& Cups = SharedPrivateCups();
    Cups.AddQueue(QStringLiteral("LabelRaw"));
    Cups.AddQueue(QStringLiteral("LabelZebra"), QStringLiteral("drv:///sample.drv/zebra.ppd"));
    Cups.SetDefault(QStringLiteral("LabelZebra"));
  }

  void SetUp() override {
    if (!TPrivateCups::Available()) GTEST_SKIP() << "cupsd is not installed";
    EnsureGuiApplication();
  }

  static TDeviceMode LabelSettings() {
    TDeviceMode Mode;
    Mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE;
    Mode.dmOrientation = DMORIENT_PORTRAIT;
    Mode.dmPaperSize = DMPAPER_USER;
    Mode.dmPaperWidth = 1000;
    Mode.dmPaperLength = 500;
    Mode.dmCopies = 1;
    Mode.dmDefaultSource = DMBIN_AUTO;
    Mode.dmDuplex = DMDUP_SIMPLEX;
    return Mode;
  }

  // One page per text, written near the top-left corner of the printable area.
  static void PrintPages(TPrintDevice& Device, const QString& DocName, const QStringList& Texts) {
    Device.StartDoc(DocName, QString());
    for (const QString& Text : Texts) {
      Device.StartPage();
      ASSERT_NE(Device.PageCanvas(), nullptr);
      Device.PageCanvas()->TextOut(40, 40, Text, {});
      Device.EndPage();
    }
    Device.EndDoc();
  }

  TQtPrintService Service;
};

TEST_F(QtPrintServiceTest, ListsTheSchedulersQueuesAndItsDefault) {
  const QStringList Names = Service.PrinterNames();
  EXPECT_TRUE(Names.contains(QStringLiteral("LabelRaw"))) << Names.join(',').toStdString();
  EXPECT_TRUE(Names.contains(QStringLiteral("LabelZebra"))) << Names.join(',').toStdString();
  EXPECT_EQ(Service.DefaultPrinterName().toStdString(), "LabelZebra");
  EXPECT_EQ(Service.OpenPrinter(QStringLiteral("NoSuchQueue")), nullptr);
}

TEST_F(QtPrintServiceTest, LabelDriverAnswersWithItsOwnResolutionAndPaper) {
  const auto Device = Service.OpenPrinter(QStringLiteral("LabelZebra"));
  ASSERT_NE(Device, nullptr);
  // The driver's defaults: 4 x 5 in labels (a size without a standard code), automatic source, one-sided.
  const std::optional<TDeviceMode> Driver = Device->DriverSettings();
  ASSERT_TRUE(Driver.has_value());
  EXPECT_EQ(Driver->dmPaperSize, DMPAPER_USER);
  EXPECT_EQ(Driver->dmPaperWidth, 1016);
  EXPECT_EQ(Driver->dmPaperLength, 1270);
  EXPECT_EQ(Driver->dmDefaultSource, DMBIN_AUTO);
  EXPECT_EQ(Driver->dmDuplex, DMDUP_SIMPLEX);
  EXPECT_FALSE(Device->Papers().empty());

  ASSERT_TRUE(Device->ApplySettings(LabelSettings()));
  const TDeviceCaps Caps = Device->DeviceCaps();
  EXPECT_EQ(Caps.PixelsPerInchX, 203);
  EXPECT_EQ(Caps.PixelsPerInchY, 203);
  // 100 x 50 mm at 203 dpi: 799.2 x 399.6 pixels; the driver prints to the edges.
  EXPECT_EQ(Caps.PhysicalWidth, 799);
  EXPECT_EQ(Caps.PhysicalHeight, 400);
  EXPECT_EQ(Caps.PhysicalOffsetX, 0);
  EXPECT_EQ(Caps.PhysicalOffsetY, 0);
  EXPECT_EQ(Caps.PrintableWidth, 799);
  EXPECT_EQ(Caps.PrintableHeight, 400);
}

TEST_F(QtPrintServiceTest, RawQueueTakesTheJobAsOnePdfWithAllItsPages) {
  const auto Device = Service.OpenPrinter(QStringLiteral("LabelRaw"));
  ASSERT_NE(Device, nullptr);
  // A queue without a driver names no resolution: pages are drawn at 600 dpi.
  EXPECT_EQ(Device->DeviceCaps().PixelsPerInchX, 600);
  ASSERT_TRUE(Device->ApplySettings(LabelSettings()));
  PrintPages(*Device, QStringLiteral("Lumaro Document"), {QStringLiteral("FIRST"), QStringLiteral("SECOND")});

  const std::vector<QByteArray> Jobs = SharedPrivateCups().WaitForJobs(QStringLiteral("LabelRaw"), 1);
  ASSERT_EQ(Jobs.size(), 1u) << SharedPrivateCups().Log().toStdString();
  EXPECT_TRUE(Jobs[0].startsWith("%PDF"));
  EXPECT_EQ(PdfInfoValue(Jobs[0], QStringLiteral("Title")).toStdString(), "Lumaro Document");
  EXPECT_EQ(PdfInfoValue(Jobs[0], QStringLiteral("Pages")).toStdString(), "2");
  EXPECT_EQ(PdfInfoValue(Jobs[0], QStringLiteral("Page size")).toStdString(), "283 x 142 pts");
  const QString Text = PdfText(Jobs[0]);
  EXPECT_LT(Text.indexOf(QStringLiteral("FIRST")), Text.indexOf(QStringLiteral("SECOND"))) << Text.toStdString();
  EXPECT_GE(Text.indexOf(QStringLiteral("FIRST")), 0);
}

TEST_F(QtPrintServiceTest, AbortedOrEmptyJobNeverReachesThePrinter) {
  const auto Device = Service.OpenPrinter(QStringLiteral("LabelRaw"));
  ASSERT_NE(Device, nullptr);
  const size_t Before = SharedPrivateCups().Received(QStringLiteral("LabelRaw")).size();
  Device->StartDoc(QStringLiteral("Dropped"), QString());
  Device->StartPage();
  Device->PageCanvas()->TextOut(40, 40, QStringLiteral("ABORTED"), {});
  Device->AbortDoc();
  Device->EndDoc();  // a second end, with no job open, does nothing
  PrintPages(*Device, QStringLiteral("Empty"), {});
  // A job sent after it must be the next one the printer receives.
  PrintPages(*Device, QStringLiteral("Kept"), {QStringLiteral("KEPT")});

  const std::vector<QByteArray> Jobs = SharedPrivateCups().WaitForJobs(QStringLiteral("LabelRaw"), Before + 1);
  ASSERT_EQ(Jobs.size(), Before + 1) << SharedPrivateCups().Log().toStdString();
  EXPECT_EQ(PdfInfoValue(Jobs.back(), QStringLiteral("Title")).toStdString(), "Kept");
  EXPECT_FALSE(PdfText(Jobs.back()).contains(QStringLiteral("ABORTED")));
}

TEST_F(QtPrintServiceTest, LabelDriverPrintsTheLabelAt203Dpi) {
  const auto Device = Service.OpenPrinter(QStringLiteral("LabelZebra"));
  ASSERT_NE(Device, nullptr);
  ASSERT_TRUE(Device->ApplySettings(LabelSettings()));
  PrintPages(*Device, QStringLiteral("Lumaro Document"), {QStringLiteral("ZEBRA")});

  const std::vector<QByteArray> Jobs = SharedPrivateCups().WaitForJobs(QStringLiteral("LabelZebra"), 1);
  ASSERT_EQ(Jobs.size(), 1u) << SharedPrivateCups().Log().toStdString();
  // ZPL for one 100 x 50 mm label at 203 dpi: print width 799 dots (the
  // driver's nearest named size, 4 in, would give 812), the picture printed once.
  const QByteArray& Zpl = Jobs[0];
  EXPECT_TRUE(Zpl.contains("^PW799")) << Zpl.right(300).toStdString();
  EXPECT_EQ(Zpl.count("^XG"), 1) << Zpl.right(300).toStdString();
}

TEST_F(QtPrintServiceTest, SettingsChangedBetweenPagesApplyFromTheNextPage) {
  const auto Device = Service.OpenPrinter(QStringLiteral("LabelRaw"));
  ASSERT_NE(Device, nullptr);
  const size_t Before = SharedPrivateCups().Received(QStringLiteral("LabelRaw")).size();
  TDeviceMode A4 = LabelSettings();
  A4.dmPaperSize = DMPAPER_A4;
  A4.dmPaperWidth = A4.dmPaperLength = 0;
  Device->StartDoc(QStringLiteral("Mixed"), QString());
  ASSERT_TRUE(Device->ApplySettings(A4));
  Device->StartPage();
  Device->EndPage();
  ASSERT_TRUE(Device->ApplySettings(LabelSettings()));
  EXPECT_EQ(Device->DeviceCaps().PhysicalWidth, 2362);  // 100 mm at 600 dpi
  Device->StartPage();
  Device->EndPage();
  Device->EndDoc();

  const std::vector<QByteArray> Jobs = SharedPrivateCups().WaitForJobs(QStringLiteral("LabelRaw"), Before + 1);
  ASSERT_EQ(Jobs.size(), Before + 1);
  EXPECT_EQ(PdfPageSizes(Jobs.back()), QStringList({"595 x 842", "283 x 142"}));
}

}  // namespace

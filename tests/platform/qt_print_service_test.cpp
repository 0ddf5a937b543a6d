#include "platform/qt/qt_print_service.h"

#include "platform/canvas.h"
#include "tests/support/gui_application.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// Two queues on the private scheduler: a raw one that passes our PDF on as it
// is, and one on CUPS's sample ZPL label driver (203 dpi by default).
class QtPrintServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!PrivateCups::available()) return;
    PrivateCups& cups = sharedPrivateCups();
    cups.addQueue(QStringLiteral("LabelRaw"));
    cups.addQueue(QStringLiteral("LabelZebra"), QStringLiteral("drv:///sample.drv/zebra.ppd"));
    cups.setDefault(QStringLiteral("LabelZebra"));
  }

  void SetUp() override {
    if (!PrivateCups::available()) GTEST_SKIP() << "cupsd is not installed";
    ensureGuiApplication();
  }

  static DeviceMode labelSettings() {
    DeviceMode mode;
    mode.fields = DeviceField::Orientation | DeviceField::PaperSize | DeviceField::PaperLength |
                  DeviceField::PaperWidth | DeviceField::Copies | DeviceField::DefaultSource;
    mode.orientation = DeviceOrientation::Portrait;
    mode.paperSize = PaperCode::User;
    mode.paperWidth = 1000;
    mode.paperLength = 500;
    mode.copies = 1;
    mode.defaultSource = BinCode::Auto;
    mode.duplex = DeviceDuplex::Simplex;
    return mode;
  }

  // One page per text, written near the top-left corner of the printable area.
  static void printPages(PrintDevice& device, const QString& docName, const QStringList& texts) {
    device.startDoc(docName, QString());
    for (const QString& text : texts) {
      device.startPage();
      ASSERT_NE(device.pageCanvas(), nullptr);
      device.pageCanvas()->textOut(40, 40, text, {});
      device.endPage();
    }
    device.endDoc();
  }

  QtPrintService m_service;
};

TEST_F(QtPrintServiceTest, ListsTheSchedulersQueuesAndItsDefault) {
  const QStringList names = m_service.printerNames();
  EXPECT_TRUE(names.contains(QStringLiteral("LabelRaw"))) << names.join(',').toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("LabelZebra"))) << names.join(',').toStdString();
  EXPECT_EQ(m_service.defaultPrinterName().toStdString(), "LabelZebra");
  EXPECT_EQ(m_service.openPrinter(QStringLiteral("NoSuchQueue")), nullptr);
}

TEST_F(QtPrintServiceTest, LabelDriverAnswersWithItsOwnResolutionAndPaper) {
  const auto device = m_service.openPrinter(QStringLiteral("LabelZebra"));
  ASSERT_NE(device, nullptr);
  // The driver's defaults: 4 x 5 in labels (a size without a standard code), automatic source, one-sided.
  const std::optional<DeviceMode> driver = device->driverSettings();
  ASSERT_TRUE(driver.has_value());
  EXPECT_EQ(driver->paperSize, PaperCode::User);
  EXPECT_EQ(driver->paperWidth, 1016);
  EXPECT_EQ(driver->paperLength, 1270);
  EXPECT_EQ(driver->defaultSource, BinCode::Auto);
  EXPECT_EQ(driver->duplex, DeviceDuplex::Simplex);
  EXPECT_FALSE(device->papers().empty());

  ASSERT_TRUE(device->applySettings(labelSettings()));
  const DeviceCaps caps = device->deviceCaps();
  EXPECT_EQ(caps.pixelsPerInchX, 203);
  EXPECT_EQ(caps.pixelsPerInchY, 203);
  // 100 x 50 mm at 203 dpi: 799.2 x 399.6 pixels; the driver prints to the edges.
  EXPECT_EQ(caps.physicalWidth, 799);
  EXPECT_EQ(caps.physicalHeight, 400);
  EXPECT_EQ(caps.physicalOffsetX, 0);
  EXPECT_EQ(caps.physicalOffsetY, 0);
  EXPECT_EQ(caps.printableWidth, 799);
  EXPECT_EQ(caps.printableHeight, 400);
}

TEST_F(QtPrintServiceTest, RawQueueTakesTheJobAsOnePdfWithAllItsPages) {
  const auto device = m_service.openPrinter(QStringLiteral("LabelRaw"));
  ASSERT_NE(device, nullptr);
  // A queue without a driver names no resolution: pages are drawn at 600 dpi.
  EXPECT_EQ(device->deviceCaps().pixelsPerInchX, 600);
  ASSERT_TRUE(device->applySettings(labelSettings()));
  printPages(*device, QStringLiteral("Lumaro Document"), {QStringLiteral("FIRST"), QStringLiteral("SECOND")});

  const std::vector<QByteArray> jobs = sharedPrivateCups().waitForJobs(QStringLiteral("LabelRaw"), 1);
  ASSERT_EQ(jobs.size(), 1u) << sharedPrivateCups().log().toStdString();
  EXPECT_TRUE(jobs[0].startsWith("%PDF"));
  EXPECT_EQ(pdfInfoValue(jobs[0], QStringLiteral("Title")).toStdString(), "Lumaro Document");
  EXPECT_EQ(pdfInfoValue(jobs[0], QStringLiteral("Pages")).toStdString(), "2");
  EXPECT_EQ(pdfInfoValue(jobs[0], QStringLiteral("Page size")).toStdString(), "283 x 142 pts");
  const QString text = pdfText(jobs[0]);
  EXPECT_LT(text.indexOf(QStringLiteral("FIRST")), text.indexOf(QStringLiteral("SECOND"))) << text.toStdString();
  EXPECT_GE(text.indexOf(QStringLiteral("FIRST")), 0);
}

TEST_F(QtPrintServiceTest, AbortedOrEmptyJobNeverReachesThePrinter) {
  const auto device = m_service.openPrinter(QStringLiteral("LabelRaw"));
  ASSERT_NE(device, nullptr);
  const size_t before = sharedPrivateCups().received(QStringLiteral("LabelRaw")).size();
  device->startDoc(QStringLiteral("Dropped"), QString());
  device->startPage();
  device->pageCanvas()->textOut(40, 40, QStringLiteral("ABORTED"), {});
  device->abortDoc();
  device->endDoc();  // a second end, with no job open, does nothing
  printPages(*device, QStringLiteral("Empty"), {});
  // A job sent after it must be the next one the printer receives.
  printPages(*device, QStringLiteral("Kept"), {QStringLiteral("KEPT")});

  const std::vector<QByteArray> jobs = sharedPrivateCups().waitForJobs(QStringLiteral("LabelRaw"), before + 1);
  ASSERT_EQ(jobs.size(), before + 1) << sharedPrivateCups().log().toStdString();
  EXPECT_EQ(pdfInfoValue(jobs.back(), QStringLiteral("Title")).toStdString(), "Kept");
  EXPECT_FALSE(pdfText(jobs.back()).contains(QStringLiteral("ABORTED")));
}

TEST_F(QtPrintServiceTest, LabelDriverPrintsTheLabelAt203Dpi) {
  const auto device = m_service.openPrinter(QStringLiteral("LabelZebra"));
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->applySettings(labelSettings()));
  printPages(*device, QStringLiteral("Lumaro Document"), {QStringLiteral("ZEBRA")});

  const std::vector<QByteArray> jobs = sharedPrivateCups().waitForJobs(QStringLiteral("LabelZebra"), 1);
  ASSERT_EQ(jobs.size(), 1u) << sharedPrivateCups().log().toStdString();
  // ZPL for one 100 x 50 mm label at 203 dpi: print width 799 dots (the
  // driver's nearest named size, 4 in, would give 812), the picture printed once.
  const QByteArray& zpl = jobs[0];
  EXPECT_TRUE(zpl.contains("^PW799")) << zpl.right(300).toStdString();
  EXPECT_EQ(zpl.count("^XG"), 1) << zpl.right(300).toStdString();
}

TEST_F(QtPrintServiceTest, SettingsChangedBetweenPagesApplyFromTheNextPage) {
  const auto device = m_service.openPrinter(QStringLiteral("LabelRaw"));
  ASSERT_NE(device, nullptr);
  const size_t before = sharedPrivateCups().received(QStringLiteral("LabelRaw")).size();
  DeviceMode a4 = labelSettings();
  a4.paperSize = PaperCode::A4;
  a4.paperWidth = a4.paperLength = 0;
  device->startDoc(QStringLiteral("Mixed"), QString());
  ASSERT_TRUE(device->applySettings(a4));
  device->startPage();
  device->endPage();
  ASSERT_TRUE(device->applySettings(labelSettings()));
  EXPECT_EQ(device->deviceCaps().physicalWidth, 2362);  // 100 mm at 600 dpi
  device->startPage();
  device->endPage();
  device->endDoc();

  const std::vector<QByteArray> jobs = sharedPrivateCups().waitForJobs(QStringLiteral("LabelRaw"), before + 1);
  ASSERT_EQ(jobs.size(), before + 1);
  EXPECT_EQ(pdfPageSizes(jobs.back()), QStringList({"595 x 842", "283 x 142"}));
}

}  // namespace

}  // namespace guias

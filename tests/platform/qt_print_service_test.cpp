#include "platform/qt/qt_print_service.h"

#include "platform/canvas.h"
#include "platform/qt/cups_options.h"
#include "platform/qt/raster_job.h"
#include "tests/support/counting_pump.h"
#include "tests/support/gui_application.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"
#include "tests/support/silent_listener.h"

#include "tests/support/zpl_graphics.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <map>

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
    for (const char* driver : {"laserjet", "generic", "dymo", "epson9", "intelbar"})
      cups.addQueue(QStringLiteral("Driver-%1").arg(driver), QStringLiteral("drv:///sample.drv/%1.ppd").arg(driver));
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

// A page drawn as the label printer's pixels is checked before its pixels
// are made: 2 x 2 m at 203 dpi would take a gigabyte.
TEST_F(QtPrintServiceTest, ALabelTooLargeForItsPixelsIsRefusedNamingItsSizeAndResolution) {
  const auto device = m_service.openPrinter(QStringLiteral("LabelZebra"));
  ASSERT_NE(device, nullptr);
  DeviceMode huge = labelSettings();
  huge.paperWidth = huge.paperLength = 20000;
  ASSERT_TRUE(device->applySettings(huge));
  const DeviceCaps caps = device->deviceCaps();
  if (qint64(caps.printableWidth) * caps.printableHeight <= 128000000)
    GTEST_SKIP() << "the driver keeps the page at " << caps.printableWidth << " x " << caps.printableHeight;
  device->startDoc(QStringLiteral("Huge"), QString());
  try {
    device->startPage();
    ADD_FAILURE() << "a page of " << caps.printableWidth << " x " << caps.printableHeight << " pixels was made";
  } catch (const PrintServiceError& error) {
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot print a page of 2000 x 2000 mm at 203 dpi")))
        << error.message().toStdString();
  }
  device->abortDoc();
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

// The scheduler's jobs on Queue by number, with their names and states (it
// keeps no history: a job that ended is gone).
std::map<int, std::pair<QString, ipp_jstate_t>> schedulerJobs(const QString& queue) {
  std::map<int, std::pair<QString, ipp_jstate_t>> result;
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < count; ++i) result[jobs[i].id] = {QString::fromUtf8(jobs[i].title), jobs[i].state};
  cupsFreeJobs(count, jobs);
  return result;
}

// A label driver takes the pages as they end: the job is on the scheduler
// from its first page, under its name. One that is aborted is cancelled and
// nothing of it prints; one that ends is one job of all its pages.
TEST_F(QtPrintServiceTest, LabelDriversJobIsOpenFromItsFirstPageAndAnAbortedOneNeverPrints) {
  const QString queue = QStringLiteral("LabelZebra");
  const auto device = m_service.openPrinter(queue);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->applySettings(labelSettings()));
  const size_t before = sharedPrivateCups().received(queue).size();
  const auto jobsBefore = schedulerJobs(queue);
  device->startDoc(QStringLiteral("Dropped"), QString());
  for (const char* text : {"FIRST", "SECOND"}) {
    device->startPage();
    device->pageCanvas()->textOut(40, 40, QString::fromLatin1(text), {});
    device->endPage();
  }
  auto open = schedulerJobs(queue);
  for (const auto& [id, job] : jobsBefore) open.erase(id);
  ASSERT_EQ(open.size(), 1u) << "no job on the scheduler while its pages are drawn";
  const int dropped = open.begin()->first;
  EXPECT_EQ(open.begin()->second.first.toStdString(), "Dropped");
  EXPECT_LT(open.begin()->second.second, IPP_JSTATE_STOPPED) << "the job is waiting for the rest of its pages";
  device->abortDoc();
  EXPECT_EQ(device->lastJob(), std::nullopt);
  EXPECT_EQ(schedulerJobs(queue).count(dropped), 0u) << "the aborted job is still open";

  printPages(*device, QStringLiteral("Lumaro Document"),
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
  const std::optional<SubmittedJob> kept = device->lastJob();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, (SubmittedJob{queue, kept->id, 3, {}}));
  const std::vector<QByteArray> jobs = sharedPrivateCups().waitForJobs(queue, before + 1);
  ASSERT_EQ(jobs.size(), before + 1) << sharedPrivateCups().log().toStdString();
  EXPECT_EQ(zplGraphics(jobs.back()).size(), 3u) << "one job of three labels";
  EXPECT_EQ(sharedPrivateCups().waitForJobs(queue, before + 2, 2000).size(), before + 1)
      << "something of the aborted job printed";
}

// What goes wrong on the way is said as it is for a job spooled whole: a
// label driver's queue and a raw one meet the same fault, give the same
// message at the end of the job, and print nothing of it.
TEST_F(QtPrintServiceTest, AJobGoingPageByPageFailsWithTheMessagesOfAJobSentWhole) {
  PrivateCups& cups = sharedPrivateCups();
  const struct {
    const char* fault;
    bool afterFirstPage;
    std::function<void(const QString& queue)> apply;
  } cases[] = {
      {"queue refusing jobs", false, [&](const QString& queue) { cups.rejectJobs(queue); }},
      {"queue deleted", false, [&](const QString& queue) { cups.removeQueue(queue); }},
      {"scheduler stopped after the first page", true, [&](const QString&) { cups.stopScheduler(); }},
  };
  int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ++serial;
    const QString raw = QStringLiteral("fault-raw-%1").arg(serial);
    const QString zebra = QStringLiteral("fault-zebra-%1").arg(serial);
    cups.addQueue(raw);
    cups.addQueue(zebra, QStringLiteral("drv:///sample.drv/zebra.ppd"));
    std::vector<std::unique_ptr<PrintDevice>> devices;
    for (const QString& queue : {raw, zebra}) {
      devices.push_back(m_service.openPrinter(queue));
      ASSERT_NE(devices.back(), nullptr);
      ASSERT_TRUE(devices.back()->applySettings(labelSettings()));
    }
    if (!c.afterFirstPage)
      for (const QString& queue : {raw, zebra}) c.apply(queue);
    for (const auto& device : devices) {
      device->startDoc(QStringLiteral("Lumaro Document"), QString());
      device->startPage();
      device->pageCanvas()->textOut(40, 40, QStringLiteral("FIRST"), {});
      device->endPage();
    }
    if (c.afterFirstPage) c.apply(raw);
    QStringList messages;
    for (const auto& device : devices) {
      device->startPage();
      device->pageCanvas()->textOut(40, 40, QStringLiteral("SECOND"), {});
      device->endPage();
      try {
        device->endDoc();
        messages << QStringLiteral("(taken)");
      } catch (const PrintServiceError& error) {
        messages << error.message();
      }
      EXPECT_EQ(device->lastJob(), std::nullopt);
    }
    EXPECT_NE(messages[0], QStringLiteral("(taken)"));
    messages[0].replace(raw, QStringLiteral("QUEUE"));
    messages[1].replace(zebra, QStringLiteral("QUEUE"));
    EXPECT_EQ(messages[1].toStdString(), messages[0].toStdString()) << "the label driver's against the raw queue's";
    cups.startScheduler();
    EXPECT_TRUE(cups.waitForJobs(zebra, 1, 3000).empty()) << "something of the failed job printed";
  }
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

// What each driver's PPD says reaches the printer layer: its default
// resolution, paper and source, its sources with their numbers, and the
// printable area of a named size (A4) and of a size of the label's own.
TEST_F(QtPrintServiceTest, DriversAnswerWithTheirPpdsResolutionPapersSourcesAndMargins) {
  struct Area {
    QSize paper;
    QPoint offset;
    QSize printable;
  };
  const struct {
    const char* driver;
    int dpi;
    PaperCode paper;
    QSize paperTenths;  // of a default paper without a standard code; 0 x 0 for the others
    std::vector<PrinterChoice> bins;
    BinCode defaultBin;
    Area a4, label;
  } cases[] = {
      {"laserjet",
       300,
       PaperCode{1},
       {0, 0},
       {{0, "Printer Default"},
        {0, "Tray 1"},
        {0, "Tray 2"},
        {0, "Tray 3"},
        {0, "Tray 4"},
        {4, "Manual Feed"},
        {5, "Envelope Feed"}},
       BinCode{0},
       {{2480, 3508}, {75, 150}, {2330, 3208}},
       {{1181, 591}, {0, 0}, {1181, 591}}},
      {"generic",
       600,
       PaperCode{1},
       {0, 0},
       {{0, "Printer Default"}, {1, "Cassette"}, {4, "Manual Feed"}},
       BinCode{0},
       {{4961, 7016}, {100, 100}, {4761, 6816}},
       {{2362, 1181}, {0, 0}, {2362, 1181}}},
      // A size of its own as the default, two rolls of the driver's own naming.
      {"dymo",
       300,
       PaperCode::User,
       {286, 889},
       {{0, "Main Roll"}, {0, "Second Roll (DUO/Twin Only)"}},
       BinCode{0},
       {{2480, 3508}, {0, 0}, {2480, 3508}},
       {{1181, 591}, {0, 0}, {1181, 591}}},
      // "120x72dpi": 120 across; the hardware margins of 18 pt hold for a size of the label's own.
      {"epson9",
       120,
       PaperCode{1},
       {0, 0},
       {{7, "Automatic"}},
       BinCode::Auto,
       {{992, 1403}, {30, 30}, {932, 1343}},
       {{472, 236}, {30, 30}, {412, 176}}},
      {"intelbar",
       300,
       PaperCode::User,
       {1016, 1524},
       {{7, "Automatic"}},
       BinCode::Auto,
       {{2480, 3508}, {0, 24}, {2480, 3460}},
       {{1181, 591}, {0, 24}, {1181, 543}}},
  };
  const auto caps = [](int dpi, const Area& area) {
    return DeviceCaps{dpi,
                      dpi,
                      area.paper.width(),
                      area.paper.height(),
                      area.offset.x(),
                      area.offset.y(),
                      area.printable.width(),
                      area.printable.height()};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    const auto device = m_service.openPrinter(QStringLiteral("Driver-%1").arg(c.driver));
    ASSERT_NE(device, nullptr);
    const std::optional<DeviceMode> driver = device->driverSettings();
    ASSERT_TRUE(driver.has_value());
    EXPECT_EQ(driver->paperSize, c.paper);
    EXPECT_EQ(QSize(driver->paperWidth, driver->paperLength), c.paperTenths);
    EXPECT_EQ(driver->defaultSource, c.defaultBin);
    EXPECT_EQ(driver->duplex, DeviceDuplex::Simplex);
    EXPECT_EQ(device->bins(), c.bins);

    DeviceMode a4 = *driver;
    a4.paperSize = PaperCode::A4;
    a4.paperWidth = a4.paperLength = 0;
    ASSERT_TRUE(device->applySettings(a4));
    EXPECT_EQ(device->deviceCaps(), caps(c.dpi, c.a4));
    ASSERT_TRUE(device->applySettings(labelSettings()));
    EXPECT_EQ(device->deviceCaps(), caps(c.dpi, c.label));
  }
}

TEST_F(QtPrintServiceTest, ASpoolThatCannotBeCreatedIsAnErrorNamingTheFolder) {
  const auto device = m_service.openPrinter(QStringLiteral("LabelRaw"));
  ASSERT_NE(device, nullptr);
  const QByteArray savedTmpdir = qgetenv("TMPDIR");
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("gone"));
  qputenv("TMPDIR", missing.toLocal8Bit());
  device->startDoc(QStringLiteral("Nowhere"), QString());
  try {
    device->startPage();
    ADD_FAILURE() << "the page started without a spool";
  } catch (const PrintServiceError& error) {
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot create the print job in ") + missing))
        << error.message().toStdString();
  }
  savedTmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmpdir);
  device->abortDoc();
}

// A print service that takes the connection and then never answers: every
// call gives up after a few seconds and names the service, and the window's
// events are delivered while it waits.
TEST(QtPrintServiceSilence, EveryCallGivesUpAndNamesTheServiceThatDoesNotAnswer) {
  ensureGuiApplication();
  const SilentListener silent;
  CountingPump pump;
  QtPrintService service(silent.address(), &pump);
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"list the printers", [&] { service.printerNames(); }},
      {"name the default printer", [&] { service.defaultPrinterName(); }},
      {"open a printer", [&] { service.openPrinter(QStringLiteral("LabelRaw")); }},
      {"submit a job",
       [&] {
         QtPrintDevice device(QStringLiteral("LabelRaw"), silent.address(), PpdDriver{}, IppPrinter{}, &pump);
         device.startDoc(QStringLiteral("Lumaro Document"), QString());
         device.startPage();
         device.pageCanvas()->textOut(40, 40, QStringLiteral("SILENT"), {});
         device.endPage();
         device.endDoc();
       }},
      {"open a job that takes its pages as they are drawn",
       [&] {
         const CupsOptions options;
         RasterJob job(silent.address(), &pump, "LabelZebra", "Lumaro Document", options);
       }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    pump.calls = 0;
    QElapsedTimer clock;
    clock.start();
    try {
      call();
      ADD_FAILURE() << "the call came back without an error";
    } catch (const PrintServiceError& error) {
      EXPECT_EQ(error.message(), QStringLiteral("The print service at %1 does not answer").arg(silent.address()));
    }
    EXPECT_LT(clock.elapsed(), 20000) << "the wait has no bound worth the name";
    EXPECT_GT(pump.calls, 10) << "no events were delivered while waiting";
  }
}

}  // namespace

}  // namespace guias

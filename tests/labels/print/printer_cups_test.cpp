/*
 * Exercises the printer layer alone, without the print loop, over the real Qt print service and
 * the private scheduler. One test reads the default Zebra queue's resolution and the margins of a
 * 100 x 50 mm label. The other drives beginDoc, setPrintParams, beginPage, endPage and endDoc by
 * hand on the raw queue, in the order the print loop uses, then reads the delivered PDF back.
 */
#include "labels/print/printers.h"
#include "platform/canvas.h"
#include "platform/qt/qt_print_service.h"
#include "tests/labels/print/label_print_fixture.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// The printer layer over the real print service: a private scheduler with a
// raw queue and a queue on CUPS's sample ZPL label driver, the latter default.
class PrinterCupsTest : public LabelQueuesTest {
 protected:
  QtPrintService m_service;
};

TEST_F(PrinterCupsTest, DefaultLabelPrinterIsCurrentAtItsDriversResolution) {
  Printers printers(m_service);
  ASSERT_TRUE(printers.hasPhysicalPrinters());
  CustomPrinter& p = *printers.printer();
  EXPECT_EQ(p.name().toStdString(), "Zebra");
  ASSERT_TRUE(p.initialized());
  // The resolution is read from the Zebra queue when the current printer is initialised.
  EXPECT_EQ(p.dpi(), QPoint(203, 203));

  p.setPrintParams(customPaperSize, 100, 50, PrinterOrientation::Portrait, defaultBin, DuplexMode::None, 1);
  EXPECT_EQ(p.paperWidth(), 100);
  EXPECT_EQ(p.paperHeight(), 50);
  // The queue reports no unprintable strips, so every margin of the label is 0 mm.
  EXPECT_EQ(p.leftMargin(), 0);
  EXPECT_EQ(p.topMargin(), 0);
  EXPECT_EQ(p.rightMargin(), 0);
  EXPECT_EQ(p.bottomMargin(), 0);
}

TEST_F(PrinterCupsTest, LabelJobReachesTheRawQueueAsOneLumaroDocument) {
  Printers printers(m_service);
  // The name is given in lower case; the queue is found as "Raw" all the same.
  printers.selectPrinter(QStringLiteral("raw"));
  CustomPrinter& p = *printers.printer();
  ASSERT_EQ(p.name().toStdString(), "Raw");
  ASSERT_TRUE(p.initialized());

  const size_t before = labelQueues().received(QStringLiteral("Raw")).size();
  // Two labels of one copy each, in the order the print loop calls.
  p.beginDoc();
  // The settings come after beginDoc and before the first page, as in the print loop.
  p.setPrintParams(customPaperSize, 100, 50, PrinterOrientation::Portrait, defaultBin, DuplexMode::None, 1);
  for (const QString& code : {QStringLiteral("A0001"), QStringLiteral("B0002")}) {
    p.beginPage();
    ASSERT_NE(p.canvas(), nullptr);
    EXPECT_TRUE(p.canvas()->isPrinter());
    EXPECT_EQ(p.canvas()->pixelsPerInchX(), p.dpi().x());
    // The canvas is in device pixels at the printer's resolution, so (100, 100) is about half an
    // inch in at 203 dpi.
    p.canvas()->textOut(100, 100, QStringLiteral("CODIGO: ") + code, {});
    p.endPage();
  }
  p.endDoc();

  const std::vector<QByteArray> jobs = newJobs(QStringLiteral("Raw"), before);
  ASSERT_EQ(jobs.size(), 1u) << labelQueues().log().toStdString();
  EXPECT_EQ(pdfInfoValue(jobs[0], QStringLiteral("Title")).toStdString(), "Lumaro Document");
  EXPECT_EQ(pdfInfoValue(jobs[0], QStringLiteral("Pages")).toStdString(), "2");
  // 100 x 50 mm in points, as the print loop's label also gives.
  EXPECT_EQ(pdfInfoValue(jobs[0], QStringLiteral("Page size")).toStdString(), "283 x 142 pts");
  const QString text = pdfText(jobs[0]);
  EXPECT_TRUE(text.contains(QStringLiteral("CODIGO: A0001"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("CODIGO: B0002"))) << text.toStdString();
}

}  // namespace

}  // namespace guias

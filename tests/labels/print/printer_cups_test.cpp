#include "labels/print/printers.h"
#include "platform/canvas.h"
#include "platform/qt/qt_print_service.h"
#include "tests/labels/print/label_print_fixture.h"
#include "tests/support/gui_application.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"

#include <gtest/gtest.h>

namespace {

// The printer layer over the real print service: a private scheduler with a
// raw queue and a queue on CUPS's sample ZPL label driver, the latter default.
class PrinterCupsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (TPrivateCups::Available()) LabelQueues();
  }

  void SetUp() override {
    if (!TPrivateCups::Available()) GTEST_SKIP() << "cupsd is not installed";
    EnsureGuiApplication();
  }

  TQtPrintService Service;
};

TEST_F(PrinterCupsTest, DefaultLabelPrinterIsCurrentAtItsDriversResolution) {
  TfrxPrinters Printers(Service);
  ASSERT_TRUE(Printers.HasPhysicalPrinters());
  TfrxCustomPrinter& P = *Printers.Printer();
  EXPECT_EQ(P.Name().toStdString(), "Zebra");
  ASSERT_TRUE(P.Initialized());
  EXPECT_EQ(P.DPI(), QPoint(203, 203));

  P.SetPrintParams(CustomPaperSize, 100, 50, poPortrait, DefaultBin, dmNone, 1);
  EXPECT_EQ(P.PaperWidth(), 100);
  EXPECT_EQ(P.PaperHeight(), 50);
  EXPECT_EQ(P.LeftMargin(), 0);
  EXPECT_EQ(P.TopMargin(), 0);
  EXPECT_EQ(P.RightMargin(), 0);
  EXPECT_EQ(P.BottomMargin(), 0);
}

TEST_F(PrinterCupsTest, LabelJobReachesTheRawQueueAsOneLumaroDocument) {
  TfrxPrinters Printers(Service);
  Printers.SelectPrinter(QStringLiteral("raw"));
  TfrxCustomPrinter& P = *Printers.Printer();
  ASSERT_EQ(P.Name().toStdString(), "Raw");
  ASSERT_TRUE(P.Initialized());

  const size_t Before = LabelQueues().Received(QStringLiteral("Raw")).size();
  // Two labels of one copy each, in the order the print loop calls.
  P.BeginDoc();
  P.SetPrintParams(CustomPaperSize, 100, 50, poPortrait, DefaultBin, dmNone, 1);
  for (const QString& Code : {QStringLiteral("A0001"), QStringLiteral("B0002")}) {
    P.BeginPage();
    ASSERT_NE(P.Canvas(), nullptr);
    EXPECT_TRUE(P.Canvas()->IsPrinter());
    EXPECT_EQ(P.Canvas()->PixelsPerInchX(), P.DPI().x());
    P.Canvas()->TextOut(100, 100, QStringLiteral("CODIGO: ") + Code, {});
    P.EndPage();
  }
  P.EndDoc();

  const std::vector<QByteArray> Jobs = NewJobs(QStringLiteral("Raw"), Before);
  ASSERT_EQ(Jobs.size(), 1u) << LabelQueues().Log().toStdString();
  EXPECT_EQ(PdfInfoValue(Jobs[0], QStringLiteral("Title")).toStdString(), "Lumaro Document");
  EXPECT_EQ(PdfInfoValue(Jobs[0], QStringLiteral("Pages")).toStdString(), "2");
  EXPECT_EQ(PdfInfoValue(Jobs[0], QStringLiteral("Page size")).toStdString(), "283 x 142 pts");
  const QString Text = PdfText(Jobs[0]);
  EXPECT_TRUE(Text.contains(QStringLiteral("CODIGO: A0001"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("CODIGO: B0002"))) << Text.toStdString();
}

}  // namespace

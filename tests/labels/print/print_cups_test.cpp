#include "labels/print/print.h"
#include "platform/qt/qt_print_service.h"
#include "tests/labels/print/label_print_fixture.h"
#include "tests/support/gui_application.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"

#include <gtest/gtest.h>

namespace {

// The print loop over the real print service and a private scheduler.
class PrintCupsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (TPrivateCups::Available()) LabelQueues();
  }

  void SetUp() override {
    if (!TPrivateCups::Available()) GTEST_SKIP() << "cupsd is not installed";
    EnsureGuiApplication();
    Platform = std::make_unique<TPrintPlatform>(Service);
  }

  // One item's label, filled and printed in Copies copies on Queue.
  void PrintLabel(const QString& Queue, int Copies) {
    TLabelReport Label({{"A0001", "TORNILLO HEXAGONAL 3/8", "7501234"}});
    ASSERT_TRUE(Label.Prepare());
    Label.Report->PrintOptions.Copies = Copies;
    Label.Report->PrintOptions.ShowDialog = false;
    if (Queue != QStringLiteral("Zebra")) Label.Report->PrintOptions.Printer = Queue;
    EXPECT_TRUE(Print(*Label.Report));
    EXPECT_TRUE(Platform->Messages.Texts.isEmpty()) << Platform->Messages.Texts.join('\n').toStdString();
  }

  TQtPrintService Service;
  std::unique_ptr<TPrintPlatform> Platform;
};

TEST_F(PrintCupsTest, CopiesReachTheRawQueueAsOnePdfThatReadsBack) {
  const size_t Before = LabelQueues().Received(QStringLiteral("Raw")).size();
  PrintLabel(QStringLiteral("Raw"), 2);

  const std::vector<QByteArray> Jobs = NewJobs(QStringLiteral("Raw"), Before);
  ASSERT_EQ(Jobs.size(), 1u) << LabelQueues().Log().toStdString();
  const QByteArray& Pdf = Jobs[0];
  EXPECT_EQ(PdfInfoValue(Pdf, QStringLiteral("Title")).toStdString(), "Lumaro Document");
  EXPECT_EQ(PdfInfoValue(Pdf, QStringLiteral("Pages")).toStdString(), "2");
  EXPECT_EQ(PdfInfoValue(Pdf, QStringLiteral("Page size")).toStdString(), "283 x 142 pts");
  const QString Text = PdfText(Pdf);
  EXPECT_EQ(Text.count(QStringLiteral("CODIGO:")), 2) << Text.toStdString();
  EXPECT_EQ(Text.count(QStringLiteral("A0001")), 2) << Text.toStdString();
  EXPECT_EQ(Text.count(QStringLiteral("TORNILLO HEXAGONAL 3/8")), 2) << Text.toStdString();
  EXPECT_EQ(PdfBarcodes(Pdf, 300), QStringList(2, QStringLiteral("CODE-39:7501234")));
}

TEST_F(PrintCupsTest, DefaultLabelPrinterGetsOneLabelPerCopyAt203Dpi) {
  const size_t Before = LabelQueues().Received(QStringLiteral("Zebra")).size();
  PrintLabel(QStringLiteral("Zebra"), 3);

  const std::vector<QByteArray> Jobs = NewJobs(QStringLiteral("Zebra"), Before);
  ASSERT_EQ(Jobs.size(), 1u) << LabelQueues().Log().toStdString();
  // One ZPL picture per label, each 799 dots wide: 100 mm at 203 dpi.
  EXPECT_EQ(Jobs[0].count("^XG"), 3);
  EXPECT_EQ(Jobs[0].count("^PW799"), 3);
}

}  // namespace

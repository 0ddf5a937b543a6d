// The print button: what gets printed, what the user sees, and the state the
// window is left in, against a recording print service and a real CUPS queue.
#include "app/edit.h"
#include "app/input_blocker.h"
#include "app/print_command_errors.h"
#include "labels/print/printers.h"
#include "tests/app/app_fixture.h"
#include "tests/app/printing_scope.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/private_cups.h"
#include "tests/support/recording_print_service.h"
#include "tests/support/recording_progress_window.h"
#include "platform/qt/qt_print_service.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const TWindowFixture::TRows Items = {
    {"A-1", "Arandela plana", "1111"},
    {"O'NEIL", "Tuerca con apóstrofe", "2222"},
    {"DUP", "Primera fila", "3333"},
    {"B-2", "Broca", "4444"},
    {"DUP", "Segunda fila", "5555"},
};

using TRecordingScope = TPrintingScope<TRecordingPrintService>;

// The texts drawn on one recorded page, in drawing order.
QStringList TextsOf(const TRecordingPrintService::TPage& Page) {
  QStringList Texts;
  for (const auto& Text : Page.Canvas->Texts()) Texts << Text.Text;
  return Texts;
}

class PrintCommandTest : public testing::Test {
protected:
  PrintCommandTest() : Printing(QStringList{"Zebra"}, QStringLiteral("Zebra")) {}
  void SelectCode(const QString& Code) { W.Form().QueryGuias->Locate(QStringLiteral("itemcode"), Code, {}); }
  void Click() { QTest::mouseClick(W.Form().Button1, Qt::LeftButton); }
  const std::vector<TRecordingPrintService::TJob>& Jobs() { return Printing.Service.Jobs(); }

  TWindowFixture W{Items};
  TRecordingScope Printing;
};

TEST_F(PrintCommandTest, CopiesOfOneItemAreOneJobAndTheWindowReturnsToTheList) {
  SelectCode(QStringLiteral("B-2"));
  W.Form().Edit2->setText(QStringLiteral("3"));
  Click();
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(Jobs()[0].DocName, QStringLiteral("Lumaro Document"));
  ASSERT_EQ(Jobs()[0].Pages.size(), 3u);
  EXPECT_TRUE(TextsOf(Jobs()[0].Pages[2]).contains(QStringLiteral("B-2")));
  EXPECT_EQ(Printing.Progress.Messages(), (QStringList{"Printing page 1", "Printing page 1", "Printing page 1"}));
  EXPECT_EQ(W.Form().Edit2->text(), QStringLiteral("1"));
  EXPECT_FALSE(W.Form().QueryGuias->Restricted());
  EXPECT_EQ(W.CurrentRow(), 0) << "the first row of the whole list, not the item printed";
  EXPECT_TRUE(W.Boxes().Shown().empty());
}

TEST_F(PrintCommandTest, RowsSharingACodeAreAllPrintedInQueryOrder) {
  SelectCode(QStringLiteral("DUP"));
  Click();
  ASSERT_EQ(Jobs().size(), 1u);
  ASSERT_EQ(Jobs()[0].Pages.size(), 2u);
  EXPECT_TRUE(TextsOf(Jobs()[0].Pages[0]).contains(QStringLiteral("Primera fila")));
  EXPECT_TRUE(TextsOf(Jobs()[0].Pages[1]).contains(QStringLiteral("Segunda fila")));
}

TEST_F(PrintCommandTest, AnApostropheInTheCodePrintsExactlyThatItem) {
  SelectCode(QStringLiteral("O'NEIL"));
  Click();
  ASSERT_EQ(Jobs().size(), 1u);
  ASSERT_EQ(Jobs()[0].Pages.size(), 1u);
  EXPECT_TRUE(TextsOf(Jobs()[0].Pages[0]).contains(QStringLiteral("O'NEIL")));
}

TEST_F(PrintCommandTest, ChangedCopiesRunTheSearchAgainAfterPrinting) {
  W.Form().Edit1->setText(QStringLiteral("44"));  // barcode mode: B-2
  SelectCode(QStringLiteral("A-1"));
  W.Form().Edit2->setText(QStringLiteral("2"));
  Click();
  EXPECT_EQ(Jobs().at(0).Pages.size(), 2u);
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("B-2")) << "the first match of the search text, not the first row";

  SelectCode(QStringLiteral("A-1"));
  Click();  // copies "1": no change, no search
  EXPECT_EQ(W.CurrentRow(), 0);
}

TEST_F(PrintCommandTest, EmptyCopiesDoNothingAtAll) {
  SelectCode(QStringLiteral("B-2"));
  W.Form().Edit2->setText(QString());
  Click();
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("B-2"));
  EXPECT_TRUE(W.Boxes().Shown().empty());
}

TEST_F(PrintCommandTest, CopiesBeyondThirtyTwoBitsClearTheRestrictionThenSaySo) {
  SelectCode(QStringLiteral("B-2"));
  W.Form().Edit2->setText(QStringLiteral("2147483648"));
  Click();
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(W.Boxes().Texts(), (QStringList{"'2147483648' is not a valid integer value."}));
  EXPECT_FALSE(W.Form().QueryGuias->Restricted());
  EXPECT_EQ(W.CurrentRow(), 0);
  EXPECT_EQ(W.Form().Edit2->text(), QStringLiteral("2147483648"));
}

TEST_F(PrintCommandTest, APrinterFailureIsShownAndTheListComesBack) {
  Printing.Service.Printer(QStringLiteral("Zebra")).FailStartPage = true;
  SelectCode(QStringLiteral("DUP"));
  W.Form().Edit2->setText(QStringLiteral("2"));
  Click();
  ASSERT_EQ(W.Boxes().Shown().size(), 1u);
  EXPECT_FALSE(W.Form().QueryGuias->Restricted());
  EXPECT_EQ(W.Form().QueryGuias->RecordCount(), static_cast<int>(Items.size()));
  EXPECT_EQ(W.Form().Edit2->text(), QStringLiteral("2"));
  EXPECT_EQ(Printing.Progress.Alive(), 0);
}

TEST(PrintCommand, WithoutRowsOrWithoutADatasetNothingIsPrinted) {
  struct TCase {
    const char* Name;
    QString Statement;
    QString Box;
  };
  const std::vector<TCase> Cases = {
      {"empty query", QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM WHERE 0"),
       QStringLiteral("Could not convert variant of type (Null) into type (OleStr)")},
      {"query failed", QStringLiteral("SELECT nothing FROM nowhere"), QStringLiteral("QueryGuias: Field 'itemcode' not found.")},
  };
  for (const TCase& Case : Cases) {
    TWindowFixture W(Items, Case.Statement);
    TRecordingScope Printing(QStringList{"Zebra"}, QStringLiteral("Zebra"));
    W.Boxes().Clear();
    QTest::mouseClick(W.Form().Button1, Qt::LeftButton);
    EXPECT_TRUE(Printing.Service.Jobs().empty()) << Case.Name;
    EXPECT_EQ(W.Boxes().Texts(), QStringList{Case.Box}) << Case.Name;
  }
}

TEST(InputBlocker, DropsInputToTheWindowWhileItLivesOnly) {
  TWindowFixture W(Items);
  W.ShowActive();
  int Clicks = 0;
  QObject::connect(W.Form().Button1, &QPushButton::clicked, [&] { ++Clicks; });
  {
    const TInputBlocker Blocker(W.Form());
    QTest::keyClicks(W.Form().Edit1, QStringLiteral("11"));
    QTest::mouseClick(W.Form().Button1, Qt::LeftButton);
    EXPECT_FALSE(W.Form().close()) << "the window cannot be closed in the middle of a print";
  }
  EXPECT_EQ(W.Form().Edit1->text(), QString());
  EXPECT_EQ(Clicks, 0);
  QTest::keyClicks(W.Form().Edit1, QStringLiteral("11"));
  EXPECT_EQ(W.Form().Edit1->text(), QStringLiteral("11"));
}

TEST(StrToInt, AcceptsBlanksSignAndDigitsWithinThirtyTwoBits) {
  const std::vector<std::pair<QString, std::optional<int>>> Cases = {
      {"3", 3}, {"  7", 7}, {"+5", 5}, {"-2", -2}, {"0", 0}, {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1}, {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
      {"12a", std::nullopt}, {"7 ", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"１２", std::nullopt},
  };
  for (const auto& [Text, Expected] : Cases) {
    if (Expected) {
      EXPECT_EQ(StrToInt(Text), *Expected) << Text.toStdString();
    } else {
      EXPECT_THROW(StrToInt(Text), EConvertError) << Text.toStdString();
    }
  }
}

TEST(PrintCommandOverCups, TheLabelsOfTheFoundItemArriveAsOneJob) {
  if (!TPrivateCups::Available()) GTEST_SKIP() << "cupsd is not installed";
  TPrivateCups& Cups = SharedPrivateCups();
  Cups.AddQueue(QStringLiteral("window-labels"));
  Cups.SetDefault(QStringLiteral("window-labels"));
  TWindowFixture W(Items);
  TPrintingScope<TQtPrintService> Printing;
  QTest::keyClicks(W.Form().Edit1, QStringLiteral("555"));
  ASSERT_EQ(W.CurrentCode(), QStringLiteral("DUP"));
  W.Form().Edit2->setText(QStringLiteral("2"));
  QTest::mouseClick(W.Form().Button1, Qt::LeftButton);
  EXPECT_TRUE(W.Boxes().Shown().empty()) << W.Boxes().Texts().join(u'\n').toStdString();

  const std::vector<QByteArray> Jobs = Cups.WaitForJobs(QStringLiteral("window-labels"), 1);
  ASSERT_EQ(Jobs.size(), 1u) << Cups.Log().toStdString();
  EXPECT_EQ(PdfInfoValue(Jobs[0], QStringLiteral("Title")), QStringLiteral("Lumaro Document"));
  EXPECT_EQ(PdfInfoValue(Jobs[0], QStringLiteral("Pages")), QStringLiteral("4")) << "two rows, two copies";
  EXPECT_TRUE(PdfInfoValue(Jobs[0], QStringLiteral("Page size")).startsWith(QStringLiteral("283 x 142")));
  const QString Text = PdfText(Jobs[0]);
  for (const char* Expected : {"CODIGO:", "DUP", "Primera fila", "Segunda fila"})
    EXPECT_TRUE(Text.contains(QString::fromUtf8(Expected))) << Expected;
  EXPECT_EQ(PdfBarcodes(Jobs[0]), (QStringList{"CODE-39:3333", "CODE-39:5555", "CODE-39:3333", "CODE-39:5555"}));

  EXPECT_EQ(W.Form().Edit2->text(), QStringLiteral("1"));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("DUP")) << "the copies change searched \"555\" again";
  EXPECT_EQ(W.Form().QueryGuias->RecordCount(), static_cast<int>(Items.size()));
}

}  // namespace

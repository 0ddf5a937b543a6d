#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/preview_pages.h"

#include <gtest/gtest.h>

namespace {

// The label's page and band, and a store with the page as its source.
class PreviewPages : public testing::Test {
protected:
  PreviewPages() {
    Page = Report->ReportPages().front();
    Band = dynamic_cast<TfrxMasterData*>(Page->Objects().front());
    BarCode = dynamic_cast<TfrxBarCodeView*>(Band->Objects()[0]);
    Memo = dynamic_cast<TfrxMemoView*>(Band->Objects()[2]);
    Store.AddSourcePage(*Page);
  }

  // One page holding the band at Top, with the barcode showing Value.
  void AddLabel(const QString& Value, double Top = 0) {
    Store.AddPage(*Page);
    BarCode->Text = Value;
    Band->SetTop(Top);
    Store.AddObject(*Band);
  }

  static TfrxBarCodeView& BarCodeOf(TfrxReportPage& Built) {
    return *dynamic_cast<TfrxBarCodeView*>(Built.Objects().front()->Objects()[0]);
  }

  std::unique_ptr<TfrxReport> Report = CreateLabelReport();
  TfrxReportPage* Page;
  TfrxMasterData* Band;
  TfrxBarCodeView* BarCode;
  TfrxMemoView* Memo;
  TfrxPreviewPages Store;
};

TEST_F(PreviewPages, PagesHoldTheValuesOfTheMomentTheyWereAdded) {
  AddLabel(QStringLiteral("A1"));
  AddLabel(QStringLiteral("B2"));
  BarCode->Text = QStringLiteral("later");
  ASSERT_EQ(Store.GetCount(), 2);
  EXPECT_EQ(Store.CurPage(), 1);
  const auto First = Store.GetPage(0);
  const auto Second = Store.GetPage(1);
  EXPECT_EQ(BarCodeOf(*First).Text, QStringLiteral("A1"));
  EXPECT_EQ(BarCodeOf(*Second).Text, QStringLiteral("B2"));
  EXPECT_EQ(First->Name(), QStringLiteral("Page1"));
  EXPECT_DOUBLE_EQ(First->PaperWidth(), 100);
  EXPECT_EQ(First->PaperSize(), 256);
  EXPECT_DOUBLE_EQ(First->Objects().front()->Top(), 0);
  EXPECT_DOUBLE_EQ(BarCodeOf(*First).AbsTop(), 37.7953);
}

TEST_F(PreviewPages, GetPageHandsOutCopiesThatMayBeChanged) {
  AddLabel(QStringLiteral("A1"));
  {
    const auto Drawn = Store.GetPage(0);
    BarCodeOf(*Drawn).SetWidth(194);
    BarCodeOf(*Drawn).SetLeft(50);
  }
  const auto Again = Store.GetPage(0);
  EXPECT_DOUBLE_EQ(BarCodeOf(*Again).Width(), 129);
  EXPECT_DOUBLE_EQ(BarCodeOf(*Again).Left(), 18.89765);
  Store.ClearPageCache();
  EXPECT_DOUBLE_EQ(BarCodeOf(*Store.GetPage(0)).Width(), 129);
}

TEST_F(PreviewPages, CopiesOfMemosReadNoData) {
  AddLabel(QStringLiteral("A1"));
  const auto Built = Store.GetPage(0);
  auto* Copy = dynamic_cast<TfrxMemoView*>(Built->Objects().front()->Objects()[2]);
  EXPECT_TRUE(Copy->DataSetName().isEmpty());
  EXPECT_TRUE(Copy->DataField.isEmpty());
  EXPECT_EQ(Copy->Memo, Memo->Memo);
  // The template keeps its binding.
  EXPECT_EQ(Memo->DataField, QStringLiteral("ItemCode"));
}

TEST_F(PreviewPages, InvisibleObjectsAreLeftOut) {
  Memo->SetVisible(false);
  AddLabel(QStringLiteral("A1"));
  const auto Built = Store.GetPage(0);
  ASSERT_EQ(Built->Objects().front()->Objects().size(), 3u);
  for (const TfrxComponent* Object : Built->Objects().front()->Objects()) EXPECT_NE(Object->Name(), Memo->Name());
}

TEST_F(PreviewPages, OutsideTheListThereIsNoPage) {
  AddLabel(QStringLiteral("A1"));
  EXPECT_EQ(Store.GetPage(1), nullptr);
  EXPECT_EQ(Store.GetPage(-1), nullptr);
  EXPECT_EQ(Store.GetPageSize(0), QSize(378, 189));
  EXPECT_EQ(Store.GetPageSize(1), QSize(0, 0));
  Store.Clear();
  EXPECT_EQ(Store.GetCount(), 0);
  EXPECT_EQ(Store.CurPage(), -1);
  EXPECT_EQ(Store.GetPage(0), nullptr);
}

TEST_F(PreviewPages, ManyPagesThroughASmallCache) {
  Store.SetPagesInCache(2);
  for (int I = 0; I < 5; ++I) AddLabel(QString::number(I));
  for (int Round = 0; Round < 2; ++Round)
    for (int I = 4; I >= 0; --I) EXPECT_EQ(BarCodeOf(*Store.GetPage(I)).Text, QString::number(I));
  Store.SetPagesInCache(0);
  EXPECT_EQ(BarCodeOf(*Store.GetPage(3)).Text, QStringLiteral("3"));
}

TEST_F(PreviewPages, AddingToAPageAfterItWasBuiltShowsTheNewObject) {
  AddLabel(QStringLiteral("A1"));
  EXPECT_EQ(Store.GetPage(0)->Objects().size(), 1u);
  Band->SetTop(158.74026);
  Store.AddObject(*Band);
  EXPECT_EQ(Store.GetPage(0)->Objects().size(), 2u);
}

TEST_F(PreviewPages, EveryValueOfTheMomentIsKeptNotOnlyTheFilledOnes) {
  AddLabel(QStringLiteral("A1"));
  // Changed after the source copy was taken: the page must still show it.
  Memo->HAlign = haRight;
  Memo->Memo = QStringList{"x"};
  Memo->Value = 42;
  BarCode->TagStr = QStringLiteral("tag");
  BarCode->SetFont(TfrxFont{QStringLiteral("Courier New"), -9, clRed, 1, fsBold});
  AddLabel(QStringLiteral("B2"), 10);
  const auto First = Store.GetPage(0);
  const auto Second = Store.GetPage(1);
  auto& FirstMemo = *dynamic_cast<TfrxMemoView*>(First->Objects().front()->Objects()[2]);
  auto& SecondMemo = *dynamic_cast<TfrxMemoView*>(Second->Objects().front()->Objects()[2]);
  EXPECT_EQ(FirstMemo.HAlign, haLeft);
  EXPECT_EQ(SecondMemo.HAlign, haRight);
  EXPECT_EQ(SecondMemo.Memo, QStringList{"x"});
  EXPECT_EQ(SecondMemo.Value, QVariant(42));
  EXPECT_TRUE(SecondMemo.DataField.isEmpty());
  EXPECT_EQ(BarCodeOf(*Second).TagStr, QStringLiteral("tag"));
  EXPECT_EQ(BarCodeOf(*Second).Font().Name, QStringLiteral("Courier New"));
  EXPECT_EQ(BarCodeOf(*First).Font().Name, QStringLiteral("Arial"));
  EXPECT_DOUBLE_EQ(Second->Objects().front()->Top(), 10);
  EXPECT_DOUBLE_EQ(BarCodeOf(*Second).AbsTop(), 47.7953);
}

}  // namespace

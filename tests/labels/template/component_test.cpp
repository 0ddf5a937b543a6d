#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/frx_error.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"

#include <gtest/gtest.h>

namespace {

TfrxFont Font(int Height, TFontStyles Style = {}) { return TfrxFont{QStringLiteral("Arial"), Height, clBlack, 1, Style}; }

// A dataset with no rows: enough to be found by name.
class TNamedDataSet final : public TfrxDataSet {
  FRX_COMPONENT_CLASS(TNamedDataSet, "TNamedDataSet")
  explicit TNamedDataSet(const QString& Name) { SetUserName(Name); }
  QString GetDisplayText(const QString&) override { return {}; }
  TfrxFieldType GetFieldType(const QString&) override { return fftNumeric; }
  QVariant GetValue(const QString&) override { return {}; }
  void First() override {}
  void Next() override {}
  bool Eof() override { return true; }
  int FieldsCount() override { return 0; }
  void AssignBlobTo(const QString&, QStringList&) override {}
  void GetFieldList(QStringList&) override {}
};

// Page1 > MasterData1 > (Memo A following its parent, Memo B with its own font).
struct TTree {
  TfrxReportPage* Page = new TfrxReportPage;
  TfrxMasterData* Band = new TfrxMasterData;
  TfrxMemoView* A = new TfrxMemoView;
  TfrxMemoView* B = new TfrxMemoView;
  std::unique_ptr<TfrxReportPage> Owner{Page};
  TTree() {
    Band->SetParent(Page);
    A->SetParent(Band);
    B->SetFont(Font(-20));
    B->SetParent(Band);
  }
};

TEST(FontInheritance, AChangeReachesChildrenThatFollowTheirParent) {
  TTree T;
  T.Page->SetFont(Font(-16, fsItalic));
  EXPECT_FALSE(T.Page->ParentFont());
  EXPECT_EQ(T.Band->Font(), Font(-16, fsItalic));
  EXPECT_TRUE(T.Band->ParentFont());
  EXPECT_EQ(T.A->Font(), Font(-16, fsItalic));
  EXPECT_TRUE(T.A->ParentFont());
  EXPECT_EQ(T.B->Font(), Font(-20));
  EXPECT_FALSE(T.B->ParentFont());
}

TEST(FontInheritance, ParentFontTrueTakesTheParentsFontAgain) {
  TTree T;
  T.B->SetParentFont(true);
  EXPECT_EQ(T.B->Font(), T.Band->Font());
  EXPECT_TRUE(T.B->ParentFont());
  T.A->SetFont(Font(-9));
  EXPECT_FALSE(T.A->ParentFont());
  T.Band->SetFont(Font(-30));
  EXPECT_EQ(T.A->Font(), Font(-9));
}

TEST(FontInheritance, AttachingTakesTheNewParentsFont) {
  TTree T;
  auto Other = std::make_unique<TfrxMasterData>();
  Other->SetFont(Font(-40));
  T.A->SetParent(Other.get());
  EXPECT_EQ(T.A->Font(), Font(-40));
  EXPECT_EQ(T.Band->Objects().size(), 1u);
  EXPECT_EQ(Other->Objects().back(), T.A);
  T.B->SetParent(Other.get());
  EXPECT_EQ(T.B->Font(), Font(-20));  // keeps its own font
}

TEST(BarCodeFont, NeverAboveNinePointsNorFromItsParent) {
  TfrxBarCodeView BarCode;
  EXPECT_EQ(BarCode.Font().Height, -12);  // 9 points
  EXPECT_FALSE(BarCode.ParentFont());
  BarCode.SetFont(Font(-16));  // 12 points
  EXPECT_EQ(BarCode.Font().Height, -12);
  BarCode.SetFont(Font(-11));
  EXPECT_EQ(BarCode.Font().Height, -11);
}

struct TPaperCase {
  const char* Name;
  double Width, Height;
  double PaperWidth, PaperHeight;
  double UnitsWide, UnitsHigh;
};

class PaperSize : public testing::TestWithParam<TPaperCase> {};

TEST_P(PaperSize, SetsPaperAndRoundsTheObjectSize) {
  const TPaperCase& C = GetParam();
  TfrxReportPage Page;
  Page.SetPaperWidth(C.Width);
  Page.SetPaperHeight(C.Height);
  EXPECT_DOUBLE_EQ(Page.PaperWidth(), C.PaperWidth);
  EXPECT_DOUBLE_EQ(Page.PaperHeight(), C.PaperHeight);
  EXPECT_EQ(Page.PaperSize(), 256);
  EXPECT_DOUBLE_EQ(Page.Width(), C.UnitsWide);
  EXPECT_DOUBLE_EQ(Page.Height(), C.UnitsHigh);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaperSize,
    testing::Values(TPaperCase{"label", 100, 50, 100, 50, 378, 189},
                    TPaperCase{"eight_decimals_kept", 12.345678904, 1, 12.3456789, 1, 47, 4},
                    TPaperCase{"a4", 210, 297, 210, 297, 794, 1123}),
    [](const auto& Info) { return Info.param.Name; });

TEST(PaperSize, StandardCodeTakesThePaperTable) {
  TfrxReportPage Page;
  EXPECT_EQ(Page.PaperSize(), 9);
  EXPECT_NEAR(Page.PaperWidth(), 210, 0.01);
  EXPECT_NEAR(Page.PaperHeight(), 297, 0.01);
  EXPECT_DOUBLE_EQ(Page.Width(), 794);
  EXPECT_DOUBLE_EQ(Page.Height(), 1123);
  Page.Orientation = poLandscape;
  Page.SetPaperSize(9);
  EXPECT_NEAR(Page.PaperWidth(), 297, 0.01);
  EXPECT_DOUBLE_EQ(Page.Width(), 1123);
  Page.SetPaperSize(256);
  EXPECT_NEAR(Page.PaperWidth(), 297, 0.01);
}

TEST(FindDataSet, ByNameIgnoringCaseAmongDatasetsThatExist) {
  const auto Report = CreateLabelReport();
  const auto Other = CreateLabelReport();
  EXPECT_EQ(Report->FindDataSet(QStringLiteral("frxDBDataset1")), nullptr);
  auto Theirs = std::make_unique<TNamedDataSet>(QStringLiteral("frxDBDataset1"));
  Theirs->SetOwnerReport(Other.get());
  EXPECT_EQ(Report->FindDataSet(QStringLiteral("frxDBDataset1")), nullptr);
  EXPECT_EQ(Other->FindDataSet(QStringLiteral("frxDBDataset1")), Theirs.get());
  {
    TNamedDataSet Window(QStringLiteral("frxDBDataset1"));
    EXPECT_EQ(Report->FindDataSet(QStringLiteral("FRXDBDATASET1")), &Window);
    EXPECT_EQ(Report->FindDataSet(QString()), nullptr);
    // The band binds lazily, by name.
    const auto* Band = dynamic_cast<TfrxMasterData*>(Report->FindObject(QStringLiteral("MasterData1")));
    EXPECT_EQ(Band->DataSet(), &Window);
    Report->BindDatasets();
    EXPECT_EQ(Report->Datasets()[0].DataSet(), &Window);
    EXPECT_EQ(Report->GetDataset(QStringLiteral("FrxDbDataSet1")), &Window);
  }
  // Gone datasets are never handed out.
  EXPECT_EQ(Report->Datasets()[0].DataSet(), nullptr);
  const auto* Band = dynamic_cast<TfrxMasterData*>(Report->FindObject(QStringLiteral("MasterData1")));
  EXPECT_EQ(Band->DataSet(), nullptr);
}

TEST(DataSet, UserNameMayNotBeBlank) {
  TNamedDataSet DataSet(QStringLiteral("A"));
  EXPECT_THROW(DataSet.SetUserName(QStringLiteral("  ")), EfrxError);
  EXPECT_EQ(DataSet.UserName(), QStringLiteral("A"));
}

TEST(Snapshot, RestoresValuesAndKeepsTheObjects) {
  const auto Report = CreateLabelReport();
  Report->PrintOptions.Copies = 3;
  const auto Snapshot = Report->Snapshot();
  auto* BarCode = dynamic_cast<TfrxBarCodeView*>(Report->FindObject(QStringLiteral("BarCode2")));
  auto* Memo = dynamic_cast<TfrxMemoView*>(Report->FindObject(QStringLiteral("Memo2")));
  BarCode->Text = QStringLiteral("changed");
  BarCode->SetWidth(194);
  Memo->Memo = QStringList{"a", "b"};
  Memo->SetFont(Font(-8));
  Report->PrintOptions.Copies = 7;
  Report->PrintOptions.ShowDialog = false;
  Report->Restore(*Snapshot);
  EXPECT_EQ(Report->FindObject(QStringLiteral("BarCode2")), BarCode);
  EXPECT_EQ(BarCode->Text, QStringLiteral("12345678"));
  EXPECT_DOUBLE_EQ(BarCode->Width(), 129);
  EXPECT_EQ(Memo->Memo, QStringList{"[frxDBDataset1.\"ItemCode\"]"});
  EXPECT_EQ(Memo->Font(), Font(-13, fsBold));
  EXPECT_EQ(Report->PrintOptions.Copies, 3);
  EXPECT_TRUE(Report->PrintOptions.ShowDialog);
}

TEST(Clone, CopiesTheSubtreeIndependently) {
  const auto Report = CreateLabelReport();
  const TfrxComponent* Band = Report->FindObject(QStringLiteral("MasterData1"));
  const auto Copy = Band->Clone();
  EXPECT_EQ(Copy->Parent(), nullptr);
  ASSERT_EQ(Copy->Objects().size(), 4u);
  auto* CopiedCode = dynamic_cast<TfrxBarCodeView*>(Copy->Objects()[0]);
  ASSERT_NE(CopiedCode, nullptr);
  CopiedCode->Text = QStringLiteral("other");
  EXPECT_EQ(dynamic_cast<TfrxBarCodeView*>(Band->Objects()[0])->Text, QStringLiteral("12345678"));
  EXPECT_DOUBLE_EQ(Copy->Objects()[2]->AbsLeft(), 83.14966);
}

}  // namespace

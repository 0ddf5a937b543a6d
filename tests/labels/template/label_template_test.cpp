#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"

#include <gtest/gtest.h>

namespace {

struct TPlacement {
  const char* Name;
  const char* ClassName;
  const char* Parent;
  double Left, Top, Width, Height;
};

// The label as it is defined: every object, its order, class, parent and bounds.
const TPlacement Placements[] = {
    {"Data", "TfrxDataPage", "frxReport1", 0, 0, 1000, 1000},
    {"Page1", "TfrxReportPage", "frxReport1", 0, 0, 378, 189},
    {"MasterData1", "TfrxMasterData", "Page1", 0, 18.89765, 377.953, 158.74026},
    {"BarCode2", "TfrxBarCodeView", "MasterData1", 18.89765, 37.7953, 129, 86.92915827},
    {"frxDBDataset1DESCRIPCIO", "TfrxMemoView", "MasterData1", 18.89765, 7.55906, 340.1577, 34.01577},
    {"Memo2", "TfrxMemoView", "MasterData1", 83.14966, 136.06308, 207.87415, 18.89765},
    {"Memo3", "TfrxMemoView", "MasterData1", 11.33859, 136.06308, 64.25201, 18.89765},
};

void Flatten(const TfrxComponent& Root, std::vector<const TfrxComponent*>& Out) {
  for (const TfrxComponent* Child : Root.Objects()) {
    Out.push_back(Child);
    Flatten(*Child, Out);
  }
}

template <class T>
T& Object(const TfrxReport& Report, const char* Name) {
  auto* Found = dynamic_cast<T*>(Report.FindObject(QString::fromLatin1(Name)));
  EXPECT_NE(Found, nullptr) << Name;
  return *Found;
}

TfrxFont Arial(int Height, TFontStyles Style = {}) { return TfrxFont{QStringLiteral("Arial"), Height, clBlack, 1, Style}; }

TEST(LabelTemplate, HoldsEveryObjectInOrderWithItsBounds) {
  const auto Report = CreateLabelReport();
  std::vector<const TfrxComponent*> All;
  Flatten(*Report, All);
  ASSERT_EQ(All.size(), std::size(Placements));
  for (std::size_t I = 0; I < All.size(); ++I) {
    const TPlacement& P = Placements[I];
    SCOPED_TRACE(P.Name);
    EXPECT_EQ(All[I]->Name(), QLatin1String(P.Name));
    EXPECT_EQ(All[I]->ClassName(), QLatin1String(P.ClassName));
    EXPECT_EQ(All[I]->Parent()->Name(), QLatin1String(P.Parent));
    EXPECT_DOUBLE_EQ(All[I]->Left(), P.Left);
    EXPECT_DOUBLE_EQ(All[I]->Top(), P.Top);
    EXPECT_DOUBLE_EQ(All[I]->Width(), P.Width);
    EXPECT_DOUBLE_EQ(All[I]->Height(), P.Height);
  }
}

TEST(LabelTemplate, ReportOptionsAndDatasets) {
  const auto Report = CreateLabelReport();
  EXPECT_EQ(Report->Name(), QStringLiteral("frxReport1"));
  EXPECT_EQ(Report->ScriptLanguage, QStringLiteral("PascalScript"));
  EXPECT_EQ(Report->ScriptText, (QStringList{"begin", "", "end."}));
  ASSERT_EQ(Report->Datasets().size(), 1u);
  EXPECT_EQ(Report->Datasets()[0].DataSetName, QStringLiteral("frxDBDataset1"));
  EXPECT_TRUE(Report->Variables.IsEmpty());
  EXPECT_FALSE(Report->DotMatrixReport);
  EXPECT_TRUE(Report->ShowProgress);
  EXPECT_FALSE(Report->OldStyleProgress);
  EXPECT_EQ(Report->EngineOptions, TfrxEngineOptions{});
  EXPECT_TRUE(Report->EngineOptions.ConvertNulls);
  EXPECT_TRUE(Report->EngineOptions.PrintIfEmpty);
  EXPECT_TRUE(Report->EngineOptions.DestroyForms);
  EXPECT_EQ(Report->EngineOptions.SilentMode, simMessageBoxes);
  EXPECT_EQ(Report->PrintOptions.Printer, QStringLiteral("Default"));
  EXPECT_EQ(Report->PrintOptions.Copies, 1);
  EXPECT_TRUE(Report->PrintOptions.ShowDialog);
  EXPECT_TRUE(Report->PrintOptions.Collate);
  EXPECT_EQ(Report->PrintOptions.PrintPages, ppAll);
  EXPECT_EQ(Report->PrintOptions.PrintMode, pmDefault);
  EXPECT_TRUE(Report->ReportOptions.Name.isEmpty());
  EXPECT_EQ(Report->PreviewOptions.PagesInCache, 50);
}

TEST(LabelTemplate, PageIsCustomPaperWithoutMargins) {
  const auto Report = CreateLabelReport();
  const auto& Page = Object<TfrxReportPage>(*Report, "Page1");
  EXPECT_DOUBLE_EQ(Page.PaperWidth(), 100);
  EXPECT_DOUBLE_EQ(Page.PaperHeight(), 50);
  EXPECT_EQ(Page.PaperSize(), 256);
  EXPECT_EQ(Page.Orientation, poPortrait);
  EXPECT_EQ(Page.LeftMargin + Page.TopMargin + Page.RightMargin + Page.BottomMargin, 0);
  // The object measures whole units; bands are laid out in the exact area.
  EXPECT_DOUBLE_EQ(Page.Width(), 378);
  EXPECT_DOUBLE_EQ(Page.Height(), 189);
  EXPECT_DOUBLE_EQ(Page.LayoutWidth(), 377.953);
  EXPECT_DOUBLE_EQ(Page.LayoutHeight(), 188.9765);
  EXPECT_EQ(Page.Bin, 7);
  EXPECT_EQ(Page.BinOtherPages, 7);
  EXPECT_EQ(Page.Duplex, dmNone);
  EXPECT_EQ(Page.Color, clNone);
  EXPECT_TRUE(Page.Frame.Typ == TfrxFrameTypes{});
  EXPECT_EQ(Page.PageCount, 1);
  EXPECT_EQ(Page.DataSet(), nullptr);
}

TEST(LabelTemplate, FontsOfEveryObject) {
  const auto Report = CreateLabelReport();
  EXPECT_EQ(Report->Font(), Arial(-13));
  EXPECT_EQ(Object<TfrxReportPage>(*Report, "Page1").Font(), Arial(-13));
  EXPECT_EQ(Object<TfrxMasterData>(*Report, "MasterData1").Font(), Arial(-13));
  // The caption stores no font: it follows the band's.
  const auto& Caption = Object<TfrxMemoView>(*Report, "Memo3");
  EXPECT_TRUE(Caption.ParentFont());
  EXPECT_EQ(Caption.Font(), Arial(-13));
  const auto& Description = Object<TfrxMemoView>(*Report, "frxDBDataset1DESCRIPCIO");
  EXPECT_FALSE(Description.ParentFont());
  EXPECT_EQ(Description.Font(), Arial(-11));
  const auto& Code = Object<TfrxMemoView>(*Report, "Memo2");
  EXPECT_FALSE(Code.ParentFont());
  EXPECT_EQ(Code.Font(), Arial(-13, fsBold));
  EXPECT_EQ(Object<TfrxBarCodeView>(*Report, "BarCode2").Font(), Arial(-11));
}

TEST(LabelTemplate, MemosAndBarcodeValues) {
  const auto Report = CreateLabelReport();
  const auto& Description = Object<TfrxMemoView>(*Report, "frxDBDataset1DESCRIPCIO");
  EXPECT_EQ(Description.DataSetName(), QStringLiteral("frxDBDataset1"));
  EXPECT_EQ(Description.DataField, QStringLiteral("ItemName"));
  EXPECT_EQ(Description.Memo, QStringList{"[frxDBDataset1.\"ItemName\"]"});
  const auto& Code = Object<TfrxMemoView>(*Report, "Memo2");
  EXPECT_EQ(Code.DataField, QStringLiteral("ItemCode"));
  EXPECT_EQ(Code.Memo, QStringList{"[frxDBDataset1.\"ItemCode\"]"});
  const auto& Caption = Object<TfrxMemoView>(*Report, "Memo3");
  EXPECT_TRUE(Caption.DataSetName().isEmpty());
  EXPECT_TRUE(Caption.DataField.isEmpty());
  EXPECT_EQ(Caption.Memo, QStringList{"CODIGO:"});
  for (const auto* Memo : {&Description, &Code, &Caption}) {
    SCOPED_TRACE(Memo->Name().toStdString());
    EXPECT_TRUE(Memo->AllowExpressions);
    EXPECT_EQ(Memo->ExpressionDelimiters, QStringLiteral("[,]"));
    EXPECT_EQ(Memo->HAlign, haLeft);
    EXPECT_EQ(Memo->VAlign, vaTop);
    EXPECT_DOUBLE_EQ(Memo->GapX, 2);
    EXPECT_DOUBLE_EQ(Memo->GapY, 1);
    EXPECT_DOUBLE_EQ(Memo->LineSpacing, 2);
    EXPECT_TRUE(Memo->WordWrap);
    EXPECT_TRUE(Memo->Clipped);
    EXPECT_EQ(Memo->Color, clNone);
    EXPECT_EQ(Memo->Frame, TfrxFrame{});
    EXPECT_EQ(Memo->StretchMode, smDontStretch);
  }
  const auto& BarCode = Object<TfrxBarCodeView>(*Report, "BarCode2");
  EXPECT_EQ(BarCode.BarType, bcCode39);
  EXPECT_EQ(BarCode.Expression, QStringLiteral("<frxDBDataset1.\"CODEBARS\">"));
  EXPECT_EQ(BarCode.Text, QStringLiteral("12345678"));
  EXPECT_EQ(BarCode.Rotation, 0);
  EXPECT_DOUBLE_EQ(BarCode.WideBarRatio, 2.0);
  EXPECT_DOUBLE_EQ(BarCode.Zoom, 1.0);
  EXPECT_TRUE(BarCode.ShowText);
  EXPECT_FALSE(BarCode.CalcCheckSum);
  EXPECT_EQ(BarCode.HAlign, haLeft);
  const auto& Band = Object<TfrxMasterData>(*Report, "MasterData1");
  EXPECT_EQ(Band.DataSetName(), QStringLiteral("frxDBDataset1"));
  EXPECT_EQ(Band.RowCount, 0);
  EXPECT_FALSE(Band.Stretched);
  EXPECT_FALSE(Band.AllowSplit);
}

TEST(LabelTemplate, AbsolutePositionsStopAtThePage) {
  const auto Report = CreateLabelReport();
  auto& Band = Object<TfrxMasterData>(*Report, "MasterData1");
  const auto& Code = Object<TfrxMemoView>(*Report, "Memo2");
  EXPECT_DOUBLE_EQ(Code.AbsLeft(), 83.14966);
  EXPECT_DOUBLE_EQ(Code.AbsTop(), 18.89765 + 136.06308);
  Band.SetTop(0);
  EXPECT_DOUBLE_EQ(Code.AbsTop(), 136.06308);
}

}  // namespace

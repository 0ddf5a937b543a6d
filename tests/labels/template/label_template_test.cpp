/*
 * Checks the label report built by createLabelReport against its expected definition. This covers
 * object order, classes, parents and bounds, report-wide options, the page's paper and margins,
 * each object's font, memo and barcode properties, and absolute positions. The placements table is
 * compared with a depth-first walk of the tree from flatten, so it also fixes the order of
 * children. object<T> finds a component by name and downcasts it to the class the test expects.
 */
#include "labels/template/label_template.h"
#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// One expected object: its name, stored class name, parent's name, and left, top, width and height
// in report units.
struct Placement {
  const char* name;
  const char* className;
  const char* parent;
  double left, top, width, height;
};

// The label as it is defined: every object, its order, class, parent and bounds.
const Placement placements[] = {
    {"Data", "TfrxDataPage", "frxReport1", 0, 0, 1000, 1000},
    {"Page1", "TfrxReportPage", "frxReport1", 0, 0, 378, 189},
    {"MasterData1", "TfrxMasterData", "Page1", 0, 18.89765, 377.953, 158.74026},
    {"BarCode2", "TfrxBarCodeView", "MasterData1", 18.89765, 37.7953, 129, 86.92915827},
    {"frxDBDataset1DESCRIPCIO", "TfrxMemoView", "MasterData1", 18.89765, 7.55906, 340.1577, 34.01577},
    {"Memo2", "TfrxMemoView", "MasterData1", 83.14966, 136.06308, 207.87415, 18.89765},
    {"Memo3", "TfrxMemoView", "MasterData1", 11.33859, 136.06308, 64.25201, 18.89765},
};

// Visits each child before that child's own children and leaves the root out. The walk therefore
// yields Data and Page1, then MasterData1 and its four views.
void flatten(const Component& root, std::vector<const Component*>& out) {
  for (const Component* child : root.objects()) {
    out.push_back(child);
    flatten(*child, out);
  }
}

template <class T>
T& object(const Report& report, const char* name) {
  // dynamic_cast yields null when the name is missing or the class differs, and the failure is
  // recorded with the name.
  auto* found = dynamic_cast<T*>(report.findObject(QString::fromLatin1(name)));
  EXPECT_NE(found, nullptr) << name;
  return *found;
}

Font arial(int height, FontStyles style = {}) { return Font{QStringLiteral("Arial"), height, clBlack, 1, style}; }

TEST(LabelTemplate, HoldsEveryObjectInOrderWithItsBounds) {
  const auto report = createLabelReport();
  std::vector<const Component*> all;
  flatten(*report, all);
  // Checking the count first stops the test before indexing past the end of placements.
  ASSERT_EQ(all.size(), std::size(placements));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Placement& p = placements[i];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(all[i]->name(), QLatin1String(p.name));
    EXPECT_EQ(all[i]->className(), QLatin1String(p.className));
    // Top-level objects report the report itself, frxReport1, as their parent.
    EXPECT_EQ(all[i]->parent()->name(), QLatin1String(p.parent));
    EXPECT_DOUBLE_EQ(all[i]->left(), p.left);
    EXPECT_DOUBLE_EQ(all[i]->top(), p.top);
    EXPECT_DOUBLE_EQ(all[i]->width(), p.width);
    EXPECT_DOUBLE_EQ(all[i]->height(), p.height);
  }
}

TEST(LabelTemplate, ReportOptionsAndDatasets) {
  const auto report = createLabelReport();
  EXPECT_EQ(report->name(), QStringLiteral("frxReport1"));
  EXPECT_EQ(report->scriptLanguage, QStringLiteral("PascalScript"));
  EXPECT_EQ(report->scriptText, (QStringList{"begin", "", "end."}));
  ASSERT_EQ(report->datasets().size(), 1u);
  EXPECT_EQ(report->datasets()[0].dataSetName, QStringLiteral("frxDBDataset1"));
  EXPECT_TRUE(report->variables.isEmpty());
  EXPECT_FALSE(report->dotMatrixReport);
  EXPECT_TRUE(report->showProgress);
  EXPECT_FALSE(report->oldStyleProgress);
  // engineOptions equals a default-constructed value, whose convertNulls, printIfEmpty and
  // destroyForms are all true.
  EXPECT_EQ(report->engineOptions, EngineOptions{});
  EXPECT_TRUE(report->engineOptions.convertNulls);
  EXPECT_TRUE(report->engineOptions.printIfEmpty);
  EXPECT_TRUE(report->engineOptions.destroyForms);
  EXPECT_EQ(report->printOptions.printer, QStringLiteral("Default"));
  EXPECT_EQ(report->printOptions.copies, 1);
  EXPECT_TRUE(report->printOptions.showDialog);
  EXPECT_TRUE(report->printOptions.collate);
  EXPECT_EQ(report->printOptions.printPages, PrintPages::All);
  EXPECT_TRUE(report->reportOptions.name.isEmpty());
  EXPECT_EQ(report->previewOptions.pagesInCache, 50);
}

TEST(LabelTemplate, PageIsCustomPaperWithoutMargins) {
  const auto report = createLabelReport();
  const auto& page = object<ReportPage>(*report, "Page1");
  EXPECT_DOUBLE_EQ(page.paperWidth(), 100);
  EXPECT_DOUBLE_EQ(page.paperHeight(), 50);
  EXPECT_EQ(page.paperSize(), 256);
  EXPECT_EQ(page.orientation, PrinterOrientation::Portrait);
  EXPECT_EQ(page.leftMargin + page.topMargin + page.rightMargin + page.bottomMargin, 0);
  // The object measures whole units; bands are laid out in the exact area.
  EXPECT_DOUBLE_EQ(page.width(), 378);
  EXPECT_DOUBLE_EQ(page.height(), 189);
  // 377.953 and 188.9765 are exactly 100 mm and 50 mm, whereas width() and height() hold the
  // whole-unit values 378 and 189.
  EXPECT_DOUBLE_EQ(page.layoutWidth(), 377.953);
  EXPECT_DOUBLE_EQ(page.layoutHeight(), 188.9765);
  EXPECT_EQ(page.bin, 7);
  EXPECT_EQ(page.binOtherPages, 7);
  EXPECT_EQ(page.duplex, DuplexMode::None);
  EXPECT_EQ(page.color, clNone);
  EXPECT_TRUE(page.frame.typ == FrameTypes{});
  EXPECT_EQ(page.pageCount, 1);
  EXPECT_EQ(page.dataSet(), nullptr);
}

TEST(LabelTemplate, FontsOfEveryObject) {
  const auto report = createLabelReport();
  // The report, page and band all carry -13, which Memo3 inherits because it stores no font.
  EXPECT_EQ(report->font(), arial(-13));
  EXPECT_EQ(object<ReportPage>(*report, "Page1").font(), arial(-13));
  EXPECT_EQ(object<MasterData>(*report, "MasterData1").font(), arial(-13));
  // The caption stores no font: it follows the band's.
  const auto& caption = object<MemoView>(*report, "Memo3");
  EXPECT_TRUE(caption.parentFont());
  EXPECT_EQ(caption.font(), arial(-13));
  const auto& description = object<MemoView>(*report, "frxDBDataset1DESCRIPCIO");
  EXPECT_FALSE(description.parentFont());
  EXPECT_EQ(description.font(), arial(-11));
  const auto& code = object<MemoView>(*report, "Memo2");
  EXPECT_FALSE(code.parentFont());
  EXPECT_EQ(code.font(), arial(-13, FontStyle::Bold));
  // The barcode's -11 is under its 9-point limit, so the stored value stands.
  EXPECT_EQ(object<BarcodeView>(*report, "BarCode2").font(), arial(-11));
}

TEST(LabelTemplate, MemosAndBarcodeValues) {
  const auto report = createLabelReport();
  const auto& description = object<MemoView>(*report, "frxDBDataset1DESCRIPCIO");
  EXPECT_EQ(description.dataSetName(), QStringLiteral("frxDBDataset1"));
  EXPECT_EQ(description.dataField, QStringLiteral("ItemName"));
  EXPECT_EQ(description.memo, QStringList{"[frxDBDataset1.\"ItemName\"]"});
  const auto& code = object<MemoView>(*report, "Memo2");
  EXPECT_EQ(code.dataField, QStringLiteral("ItemCode"));
  EXPECT_EQ(code.memo, QStringList{"[frxDBDataset1.\"ItemCode\"]"});
  const auto& caption = object<MemoView>(*report, "Memo3");
  EXPECT_TRUE(caption.dataSetName().isEmpty());
  EXPECT_TRUE(caption.dataField.isEmpty());
  EXPECT_EQ(caption.memo, QStringList{"CODIGO:"});
  // All three memos share these expression, alignment, gap, wrap, clip and frame settings.
  for (const auto* memo : {&description, &code, &caption}) {
    SCOPED_TRACE(memo->name().toStdString());
    EXPECT_TRUE(memo->allowExpressions);
    EXPECT_EQ(memo->expressionDelimiters, QStringLiteral("[,]"));
    EXPECT_EQ(memo->hAlign, HAlign::Left);
    EXPECT_EQ(memo->vAlign, VAlign::Top);
    EXPECT_DOUBLE_EQ(memo->gapX, 2);
    EXPECT_DOUBLE_EQ(memo->gapY, 1);
    EXPECT_DOUBLE_EQ(memo->lineSpacing, 2);
    EXPECT_TRUE(memo->wordWrap);
    EXPECT_TRUE(memo->clipped);
    EXPECT_EQ(memo->color, clNone);
    EXPECT_EQ(memo->frame, Frame{});
    EXPECT_EQ(memo->stretchMode, StretchMode::DontStretch);
  }
  const auto& barCode = object<BarcodeView>(*report, "BarCode2");
  EXPECT_EQ(barCode.barType, BarcodeType::Code39);
  // The expression is written with angle brackets, while text holds a fixed sample value.
  EXPECT_EQ(barCode.expression, QStringLiteral("<frxDBDataset1.\"CODEBARS\">"));
  EXPECT_EQ(barCode.text, QStringLiteral("12345678"));
  EXPECT_EQ(barCode.rotation, 0);
  EXPECT_DOUBLE_EQ(barCode.wideBarRatio, 2.0);
  EXPECT_DOUBLE_EQ(barCode.zoom, 1.0);
  EXPECT_TRUE(barCode.showText);
  EXPECT_FALSE(barCode.calcCheckSum);
  EXPECT_EQ(barCode.hAlign, HAlign::Left);
  const auto& band = object<MasterData>(*report, "MasterData1");
  EXPECT_EQ(band.dataSetName(), QStringLiteral("frxDBDataset1"));
  EXPECT_EQ(band.rowCount, 0);
  EXPECT_FALSE(band.stretched);
  EXPECT_FALSE(band.allowSplit);
}

TEST(LabelTemplate, AbsolutePositionsStopAtThePage) {
  const auto report = createLabelReport();
  auto& band = object<MasterData>(*report, "MasterData1");
  const auto& code = object<MemoView>(*report, "Memo2");
  // absLeft adds the band's left of 0 to the memo's 83.14966, and absTop adds the band's top of
  // 18.89765. Once the band's top is 0, absTop is the memo's own top.
  EXPECT_DOUBLE_EQ(code.absLeft(), 83.14966);
  EXPECT_DOUBLE_EQ(code.absTop(), 18.89765 + 136.06308);
  band.setTop(0);
  EXPECT_DOUBLE_EQ(code.absTop(), 136.06308);
}

}  // namespace

}  // namespace guias

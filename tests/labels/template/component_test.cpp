/*
 * Tests the component tree of label templates. It covers font inheritance between parents and
 * children, the barcode's font limit, how pages map paper sizes to whole units, dataset lookup by
 * name, and snapshot, restore and clone of report objects. A small Tree fixture builds a page,
 * band and two memos so that font changes can be followed down the hierarchy, while the other
 * tests work on the report from createLabelReport. NamedDataSet is an empty dataset that only
 * needs to be found by its user name.
 */
#include "labels/template/band.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"
#include "labels/template/report_error.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// Fields are given in aggregate order: name, height, colour, 1, style. Fonts are compared with ==,
// so every field counts.
Font font(int height, FontStyles style = {}) { return Font{QStringLiteral("Arial"), height, clBlack, 1, style}; }

// A dataset with no rows: enough to be found by name.
class NamedDataSet final : public DataSet {
  GUIAS_COMPONENT_CLASS(NamedDataSet, "TNamedDataSet")
  explicit NamedDataSet(const QString& name) { setUserName(name); }
  QString getDisplayText(const QString&) override { return {}; }
  FieldType getFieldType(const QString&) override { return FieldType::Numeric; }
  QVariant getValue(const QString&) override { return {}; }
  void first() override {}
  void next() override {}
  // eof() is true at once, so any loop over rows ends immediately.
  bool eof() override { return true; }
  int fieldsCount() override { return 0; }
  void assignBlobTo(const QString&, QStringList&) override {}
  void getFieldList(QStringList&) override {}
};

// Page1 > MasterData1 > (Memo A following its parent, Memo B with its own font).
struct Tree {
  ReportPage* page = new ReportPage;
  MasterData* band = new MasterData;
  MemoView* a = new MemoView;
  MemoView* b = new MemoView;
  // Only page has an owning pointer here. The band and memos are linked into the tree by setParent
  // in the constructor.
  std::unique_ptr<ReportPage> owner{page};
  Tree() {
    band->setParent(page);
    a->setParent(band);
    // b's font is set before it is attached, so b has its own font and does not follow the band.
    b->setFont(font(-20));
    b->setParent(band);
  }
};

TEST(FontInheritance, AChangeReachesChildrenThatFollowTheirParent) {
  Tree t;
  // Setting a font on the page clears the page's parentFont and carries the font down to band and
  // a, which follow their parents. b keeps -20.
  t.page->setFont(font(-16, FontStyle::Italic));
  EXPECT_FALSE(t.page->parentFont());
  EXPECT_EQ(t.band->font(), font(-16, FontStyle::Italic));
  EXPECT_TRUE(t.band->parentFont());
  EXPECT_EQ(t.a->font(), font(-16, FontStyle::Italic));
  EXPECT_TRUE(t.a->parentFont());
  EXPECT_EQ(t.b->font(), font(-20));
  EXPECT_FALSE(t.b->parentFont());
}

TEST(FontInheritance, ParentFontTrueTakesTheParentsFontAgain) {
  Tree t;
  // setParentFont(true) copies the band's font again. Setting a's own font clears a's parentFont,
  // so a later band change no longer reaches it.
  t.b->setParentFont(true);
  EXPECT_EQ(t.b->font(), t.band->font());
  EXPECT_TRUE(t.b->parentFont());
  t.a->setFont(font(-9));
  EXPECT_FALSE(t.a->parentFont());
  t.band->setFont(font(-30));
  EXPECT_EQ(t.a->font(), font(-9));
}

TEST(FontInheritance, AttachingTakesTheNewParentsFont) {
  Tree t;
  auto other = std::make_unique<MasterData>();
  other->setFont(font(-40));
  // Moving a removes it from band's objects, leaving only b, and appends it to other. Because a
  // follows its parent, it takes -40 while b keeps its own font.
  t.a->setParent(other.get());
  EXPECT_EQ(t.a->font(), font(-40));
  EXPECT_EQ(t.band->objects().size(), 1u);
  EXPECT_EQ(other->objects().back(), t.a);
  t.b->setParent(other.get());
  EXPECT_EQ(t.b->font(), font(-20));  // keeps its own font
}

TEST(BarCodeFont, NeverAboveNinePointsNorFromItsParent) {
  BarcodeView barCode;
  // -12 is 9 points at 96 per inch (12 * 72 / 96). Larger sizes are clamped to -12 and smaller
  // ones are kept.
  EXPECT_EQ(barCode.font().height, -12);  // 9 points
  EXPECT_FALSE(barCode.parentFont());
  barCode.setFont(font(-16));  // 12 points
  EXPECT_EQ(barCode.font().height, -12);
  barCode.setFont(font(-11));
  EXPECT_EQ(barCode.font().height, -11);
}

struct PaperCase {
  const char* name;
  double width, height;
  double paperWidth, paperHeight;
  double unitsWide, unitsHigh;
};
// Lets gtest print a failing case by its name instead of raw bytes.
void PrintTo(const PaperCase& testCase, std::ostream* out) { *out << testCase.name; }

class PaperSize : public testing::TestWithParam<PaperCase> {};

TEST_P(PaperSize, SetsPaperAndRoundsTheObjectSize) {
  const PaperCase& c = GetParam();
  ReportPage page;
  page.setPaperWidth(c.width);
  page.setPaperHeight(c.height);
  EXPECT_DOUBLE_EQ(page.paperWidth(), c.paperWidth);
  EXPECT_DOUBLE_EQ(page.paperHeight(), c.paperHeight);
  // Setting width or height switches the paper code to 256, the custom size.
  EXPECT_EQ(page.paperSize(), 256);
  // The object size rounds millimetres times 96 / 25.4: 100 gives 377.95, which rounds to 378, and
  // 12.3456789 gives 46.66, which rounds to 47.
  EXPECT_DOUBLE_EQ(page.width(), c.unitsWide);
  EXPECT_DOUBLE_EQ(page.height(), c.unitsHigh);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaperSize,
                         testing::Values(PaperCase{"label", 100, 50, 100, 50, 378, 189},
                                         PaperCase{"eight_decimals_kept", 12.345678904, 1, 12.3456789, 1, 47, 4},
                                         PaperCase{"a4", 210, 297, 210, 297, 794, 1123}),
                         [](const auto& info) { return info.param.name; });

// A new page uses code 9 at 210 by 297. Landscape plus setPaperSize(9) puts 297 across, and
// switching to 256 keeps the current dimensions.
TEST(PaperSize, StandardCodeTakesThePaperTable) {
  ReportPage page;
  EXPECT_EQ(page.paperSize(), 9);
  EXPECT_NEAR(page.paperWidth(), 210, 0.01);
  EXPECT_NEAR(page.paperHeight(), 297, 0.01);
  EXPECT_DOUBLE_EQ(page.width(), 794);
  EXPECT_DOUBLE_EQ(page.height(), 1123);
  page.orientation = PrinterOrientation::Landscape;
  page.setPaperSize(9);
  EXPECT_NEAR(page.paperWidth(), 297, 0.01);
  EXPECT_DOUBLE_EQ(page.width(), 1123);
  page.setPaperSize(256);
  EXPECT_NEAR(page.paperWidth(), 297, 0.01);
}

TEST(FindDataSet, ByNameIgnoringCaseAmongDatasetsThatExist) {
  const auto report = createLabelReport();
  const auto other = createLabelReport();
  // A fresh report finds no dataset of that name, and one owned by the other report is visible
  // only through that report.
  EXPECT_EQ(report->findDataSet(QStringLiteral("frxDBDataset1")), nullptr);
  auto theirs = std::make_unique<NamedDataSet>(QStringLiteral("frxDBDataset1"));
  theirs->setOwnerReport(other.get());
  EXPECT_EQ(report->findDataSet(QStringLiteral("frxDBDataset1")), nullptr);
  EXPECT_EQ(other->findDataSet(QStringLiteral("frxDBDataset1")), theirs.get());
  {
    NamedDataSet window(QStringLiteral("frxDBDataset1"));
    // window has no owner report set and is found by this report, with case ignored. An empty name
    // matches nothing.
    EXPECT_EQ(report->findDataSet(QStringLiteral("FRXDBDATASET1")), &window);
    EXPECT_EQ(report->findDataSet(QString()), nullptr);
    // The band binds lazily, by name.
    const auto* band = dynamic_cast<MasterData*>(report->findObject(QStringLiteral("MasterData1")));
    // dataSet() resolves the band's dataset name at call time, so the dataset only needs to exist
    // when it is asked for.
    EXPECT_EQ(band->dataSet(), &window);
    report->bindDatasets();
    EXPECT_EQ(report->datasets()[0].dataSet(), &window);
    EXPECT_EQ(report->getDataset(QStringLiteral("FrxDbDataSet1")), &window);
  }
  // Gone datasets are never handed out.
  EXPECT_EQ(report->datasets()[0].dataSet(), nullptr);
  const auto* band = dynamic_cast<MasterData*>(report->findObject(QStringLiteral("MasterData1")));
  EXPECT_EQ(band->dataSet(), nullptr);
}

TEST(DataSet, UserNameMayNotBeBlank) {
  NamedDataSet dataSet(QStringLiteral("A"));
  // An all-blank name throws ReportError and leaves the previous name in place.
  EXPECT_THROW(dataSet.setUserName(QStringLiteral("  ")), ReportError);
  EXPECT_EQ(dataSet.userName(), QStringLiteral("A"));
}

TEST(Snapshot, RestoresValuesAndKeepsTheObjects) {
  const auto report = createLabelReport();
  report->printOptions.copies = 3;
  const auto snapshot = report->snapshot();
  auto* barCode = dynamic_cast<BarcodeView*>(report->findObject(QStringLiteral("BarCode2")));
  auto* memo = dynamic_cast<MemoView*>(report->findObject(QStringLiteral("Memo2")));
  barCode->text = QStringLiteral("changed");
  barCode->setWidth(194);
  memo->memo = QStringList{"a", "b"};
  memo->setFont(font(-8));
  report->printOptions.copies = 7;
  report->printOptions.showDialog = false;
  // restore puts back object values and print options, but findObject still returns the same
  // pointers, so references held before the snapshot stay valid.
  report->restore(*snapshot);
  EXPECT_EQ(report->findObject(QStringLiteral("BarCode2")), barCode);
  EXPECT_EQ(barCode->text, QStringLiteral("12345678"));
  EXPECT_DOUBLE_EQ(barCode->width(), 129);
  EXPECT_EQ(memo->memo, QStringList{"[frxDBDataset1.\"ItemCode\"]"});
  EXPECT_EQ(memo->font(), font(-13, FontStyle::Bold));
  EXPECT_EQ(report->printOptions.copies, 3);
  EXPECT_TRUE(report->printOptions.showDialog);
}

TEST(Clone, CopiesTheSubtreeIndependently) {
  const auto report = createLabelReport();
  const Component* band = report->findObject(QStringLiteral("MasterData1"));
  const auto copy = band->clone();
  // A clone is detached, and it holds the band's four children. Editing the copied barcode leaves
  // the original unchanged.
  EXPECT_EQ(copy->parent(), nullptr);
  ASSERT_EQ(copy->objects().size(), 4u);
  auto* copiedCode = dynamic_cast<BarcodeView*>(copy->objects()[0]);
  ASSERT_NE(copiedCode, nullptr);
  copiedCode->text = QStringLiteral("other");
  EXPECT_EQ(dynamic_cast<BarcodeView*>(band->objects()[0])->text, QStringLiteral("12345678"));
  // objects[2] is Memo2. With no parent, its absLeft is its own left of 83.14966.
  EXPECT_DOUBLE_EQ(copy->objects()[2]->absLeft(), 83.14966);
}

}  // namespace

}  // namespace guias

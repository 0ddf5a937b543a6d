#include "app/item_grid.h"
#include "app/line_edit.h"
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QRadioButton>
#include <QTest>

namespace guias {

namespace {

// Rows in grid order. The smaller of two close barcodes and the smaller of two
// close descriptions stand lower in the grid.
const WindowFixture::Rows items = {
    {"NEAR-2", "Código mayor, antes en la lista", "8400000000059"},
    {"B-10", "Tornillo M8", "7700000000001"},
    {"NEAR-3", "Código menor, después en la lista", "8400000000058"},
    {"A-5", "Arandela plana", "1234"},
    {"DESC-2", "Tornillo M6 zincado", "5550001"},
    {"LOWER-1", "abc", "abc-123"},
    {"NULLBAR", "Tuerca", QVariant()},
};

struct SearchCase {
  const char* name;
  const char* mode;  // the radio button clicked before typing; nullptr keeps the barcode mode
  QString typed;
  QString expectedCode;
};
void PrintTo(const SearchCase& testCase, std::ostream* out) { *out << testCase.name; }

class SearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FirstMatchInTheSearchedColumnsOrderWins) {
  const SearchCase& testCase = GetParam();
  WindowFixture w(items);
  if (testCase.mode) QTest::mouseClick(w.form().findChild<QRadioButton*>(QLatin1String(testCase.mode)), Qt::LeftButton);
  QTest::keyClicks(w.form().searchEdit, testCase.typed);
  EXPECT_EQ(w.form().searchEdit->text(), testCase.typed);
  EXPECT_EQ(w.currentCode(), testCase.expectedCode);
  EXPECT_TRUE(w.boxes().shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    testing::Values(SearchCase{"BarcodeSmallerWinsWhereverItStands", nullptr, "840000000005", "NEAR-3"},
                    SearchCase{"BarcodeWholeValue", nullptr, "8400000000059", "NEAR-2"},
                    SearchCase{"BarcodeFirstLetterAccepted", nullptr, "a", "LOWER-1"},
                    SearchCase{"DescriptionSmallerWinsWhereverItStands", "RadioButton2", "Tornillo M", "DESC-2"},
                    SearchCase{"DescriptionWhole", "RadioButton2", "Tornillo M8", "B-10"},
                    SearchCase{"CodeFirstLetterAccepted", "RadioButton1", "D", "DESC-2"},
                    SearchCase{"NoMatchKeepsTheFirstRow", nullptr, "9", "NEAR-2"}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(Search, EveryKeystrokeSearchesAfreshAndANonMatchOrAnEmptyBoxKeepsTheRow) {
  WindowFixture w(items);
  LineEdit* searchEdit = w.form().searchEdit;
  QStringList codes;
  for (const char* key : {"8", "4", "0", "1"}) {
    QTest::keyClicks(searchEdit, QLatin1String(key));
    codes << w.currentCode();
  }
  // "8401" matches nothing: the row stays on the match of "840".
  EXPECT_EQ(codes, (QStringList{"NEAR-3", "NEAR-3", "NEAR-3", "NEAR-3"}));
  QTest::keyClick(searchEdit, Qt::Key_Backspace);
  QTest::keyClicks(searchEdit, QStringLiteral("0000000059"));
  EXPECT_EQ(w.currentCode(), QStringLiteral("NEAR-2"));
  searchEdit->selectAll();
  QTest::keyClick(searchEdit, Qt::Key_Delete);
  EXPECT_EQ(searchEdit->text(), QString());
  EXPECT_EQ(w.currentCode(), QStringLiteral("NEAR-2"));
}

TEST(Search, NumbersOnlyFollowsTheLastRunOfTheSearchStep) {
  WindowFixture w(items);
  w.showActive();
  MainWindow& f = w.form();
  LineEdit* searchEdit = f.searchEdit;

  // Off at start although the mode is barcode; the first run switches it on.
  QTest::keyClicks(searchEdit, QStringLiteral("ab"));
  EXPECT_EQ(searchEdit->text(), QStringLiteral("a"));
  EXPECT_EQ(w.currentCode(), QStringLiteral("LOWER-1"));
  QTest::keyClick(searchEdit, Qt::Key_Backspace);

  // Description chosen with an empty box: nothing runs, letters stay refused...
  QTest::mouseClick(f.descriptionModeButton, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), searchEdit);
  QTest::keyClicks(searchEdit, QStringLiteral("x"));
  EXPECT_EQ(searchEdit->text(), QString());
  // ...until a change of either box runs the search step.
  QTest::keyClicks(f.copiesEdit, QStringLiteral("3"));
  QTest::keyClicks(searchEdit, QStringLiteral("Tor"));
  EXPECT_EQ(searchEdit->text(), QStringLiteral("Tor"));
  EXPECT_EQ(w.currentCode(), QStringLiteral("DESC-2"));

  // Barcode chosen while the box holds text: cleared at once, digits only from now on.
  QTest::mouseClick(f.barcodeModeButton, Qt::LeftButton);
  EXPECT_EQ(searchEdit->text(), QString());
  EXPECT_EQ(w.currentCode(), QStringLiteral("DESC-2"));
  EXPECT_EQ(QApplication::focusWidget(), searchEdit);
  QTest::keyClicks(searchEdit, QStringLiteral("x7"));
  EXPECT_EQ(searchEdit->text(), QStringLiteral("7"));
  EXPECT_EQ(w.currentCode(), QStringLiteral("B-10"));
  EXPECT_TRUE(w.boxes().shown().empty());
}

TEST(Search, PastedTextGoesInAndIsSearchedAsItIs) {
  WindowFixture w(items);
  LineEdit* searchEdit = w.form().searchEdit;
  QTest::keyClicks(searchEdit, QStringLiteral("a"));  // barcode mode: numbersOnly now on
  QTest::keyClick(searchEdit, Qt::Key_Backspace);
  QApplication::clipboard()->setText(QStringLiteral("abc-1"));
  QTest::keyClick(searchEdit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(searchEdit->text(), QStringLiteral("abc-1"));
  EXPECT_EQ(w.currentCode(), QStringLiteral("LOWER-1"));
}

TEST(Search, ACopiesChangeRunsTheSearchAgainFromTheUnchangedText) {
  WindowFixture w(items);
  w.showActive();
  MainWindow& f = w.form();
  QTest::keyClicks(f.searchEdit, QStringLiteral("840000000005"));
  ASSERT_EQ(w.currentCode(), QStringLiteral("NEAR-3"));

  const QModelIndex lastRow = f.itemGrid->model()->index(6, 0);
  QTest::mouseClick(f.itemGrid->viewport(), Qt::LeftButton, {}, f.itemGrid->visualRect(lastRow).center());
  ASSERT_EQ(w.currentCode(), QStringLiteral("NULLBAR"));

  QTest::keyClicks(f.copiesEdit, QStringLiteral("5"));
  EXPECT_EQ(f.copiesEdit->text(), QStringLiteral("15"));
  EXPECT_EQ(w.currentCode(), QStringLiteral("NEAR-3"));
  // Setting the copies box to the text it holds is no change and runs nothing.
  QTest::mouseClick(f.itemGrid->viewport(), Qt::LeftButton, {}, f.itemGrid->visualRect(lastRow).center());
  f.copiesEdit->setText(QStringLiteral("15"));
  EXPECT_EQ(w.currentCode(), QStringLiteral("NULLBAR"));
  // The copies box takes digits only.
  QTest::keyClicks(f.copiesEdit, QStringLiteral("x"));
  EXPECT_EQ(f.copiesEdit->text(), QStringLiteral("15"));
}

// "Begins with" leaves the row alone for blanks, in every mode: no value of
// the list begins with them, and the item without a barcode is no match.
TEST(Search, BlanksAloneLeaveTheRowWhereItIs) {
  const WindowFixture::Rows rows = {{"A-5", "Arandela plana", "1234"},
                                    {"EMPTY", "Sin código de barras", ""},
                                    {"B-10", "Tornillo M8", "7700000000001"}};
  for (const char* mode : {"RadioButton3", "RadioButton1", "RadioButton2"}) {
    SCOPED_TRACE(mode);
    WindowFixture w(rows);
    w.form().findChild<QRadioButton*>(QLatin1String(mode))->setChecked(true);
    w.form().itemQuery->locate(QStringLiteral("itemcode"), QStringLiteral("B-10"), {});
    for (const QString& text : {QStringLiteral(" "), QStringLiteral("   ")}) {
      w.form().searchEdit->setText(text);
      EXPECT_EQ(w.currentCode(), QStringLiteral("B-10")) << '"' << text.toStdString() << '"';
      EXPECT_EQ(w.form().searchEdit->toolTip(), QString()) << "blanks are no search, so no \"no match\" either";
    }
  }
}

// While the text matches nothing the box says so, in red; the row stays and
// is what a print prints.
TEST(Search, ATextThatMatchesNothingIsShownInTheBox) {
  WindowFixture w(items);
  LineEdit* searchEdit = w.form().searchEdit;
  const auto noMatchShown = [&] {
    const bool red = searchEdit->palette().color(QPalette::Text) == QColor(Qt::red);
    const bool tip = searchEdit->toolTip() == QStringLiteral("Sin coincidencias");
    EXPECT_EQ(red, tip);
    return red && tip;
  };
  QTest::keyClicks(searchEdit, QStringLiteral("840"));
  EXPECT_FALSE(noMatchShown());
  QTest::keyClicks(searchEdit, QStringLiteral("9"));
  EXPECT_TRUE(noMatchShown());
  EXPECT_EQ(w.currentCode(), QStringLiteral("NEAR-3"));
  QTest::keyClick(searchEdit, Qt::Key_Backspace);
  EXPECT_FALSE(noMatchShown());
  QTest::keyClicks(searchEdit, QStringLiteral("9"));
  searchEdit->clear();
  EXPECT_FALSE(noMatchShown()) << "an empty box searches nothing";
  QTest::keyClicks(searchEdit, QStringLiteral("9"));
  w.form().descriptionModeButton->click();
  EXPECT_FALSE(noMatchShown()) << "a mode change clears the box";
  EXPECT_EQ(w.currentCode(), QStringLiteral("NEAR-3"));
}

TEST(Search, ChoosingAModeClearsTheBoxFocusesItAndLeavesTheRow) {
  WindowFixture w(items);
  w.showActive();
  MainWindow& f = w.form();
  QTest::keyClicks(f.searchEdit, QStringLiteral("840000000005"));

  // The checked button again: no handler, the text stays, the focus stays on the button.
  QTest::mouseClick(f.barcodeModeButton, Qt::LeftButton);
  EXPECT_EQ(f.searchEdit->text(), QStringLiteral("840000000005"));
  EXPECT_EQ(QApplication::focusWidget(), f.barcodeModeButton);

  QTest::mouseClick(f.codeModeButton, Qt::LeftButton);
  EXPECT_TRUE(f.codeModeButton->isChecked());
  EXPECT_EQ(f.searchEdit->text(), QString());
  EXPECT_EQ(QApplication::focusWidget(), f.searchEdit);
  EXPECT_EQ(w.currentCode(), QStringLiteral("NEAR-3"));
  EXPECT_EQ(f.searchMode(), MainWindow::SearchMode::Code);
}

}  // namespace

}  // namespace guias

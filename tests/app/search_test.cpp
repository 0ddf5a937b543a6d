#include "app/db_grid.h"
#include "app/edit.h"
#include "tests/app/app_fixture.h"

#include <QClipboard>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Rows in grid order. The smaller of two close barcodes and the smaller of two
// close descriptions stand lower in the grid.
const TWindowFixture::TRows Items = {
    {"NEAR-2", "Código mayor, antes en la lista", "8400000000059"},
    {"B-10", "Tornillo M8", "7700000000001"},
    {"NEAR-3", "Código menor, después en la lista", "8400000000058"},
    {"A-5", "Arandela plana", "1234"},
    {"DESC-2", "Tornillo M6 zincado", "5550001"},
    {"LOWER-1", "abc", "abc-123"},
    {"NULLBAR", "Tuerca", QVariant()},
};

struct TSearchCase {
  const char* Name;
  const char* Mode;  // the radio button clicked before typing; nullptr keeps the barcode mode
  QString Typed;
  QString ExpectedCode;
};

class SearchTest : public testing::TestWithParam<TSearchCase> {};

TEST_P(SearchTest, FirstMatchInTheSearchedColumnsOrderWins) {
  const TSearchCase& Case = GetParam();
  TWindowFixture W(Items);
  if (Case.Mode) QTest::mouseClick(W.Form().findChild<QRadioButton*>(QLatin1String(Case.Mode)), Qt::LeftButton);
  QTest::keyClicks(W.Form().Edit1, Case.Typed);
  EXPECT_EQ(W.Form().Edit1->text(), Case.Typed);
  EXPECT_EQ(W.CurrentCode(), Case.ExpectedCode);
  EXPECT_TRUE(W.Boxes().Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    testing::Values(
        TSearchCase{"BarcodeSmallerWinsWhereverItStands", nullptr, "840000000005", "NEAR-3"},
        TSearchCase{"BarcodeWholeValue", nullptr, "8400000000059", "NEAR-2"},
        TSearchCase{"BarcodeFirstLetterAccepted", nullptr, "a", "LOWER-1"},
        TSearchCase{"DescriptionSmallerWinsWhereverItStands", "RadioButton2", "Tornillo M", "DESC-2"},
        TSearchCase{"DescriptionWhole", "RadioButton2", "Tornillo M8", "B-10"},
        TSearchCase{"CodeFirstLetterAccepted", "RadioButton1", "D", "DESC-2"},
        TSearchCase{"NoMatchKeepsTheFirstRow", nullptr, "9", "NEAR-2"}),
    [](const testing::TestParamInfo<TSearchCase>& Info) { return std::string(Info.param.Name); });

TEST(Search, EveryKeystrokeSearchesAfreshAndANonMatchOrAnEmptyBoxKeepsTheRow) {
  TWindowFixture W(Items);
  TEdit* Edit1 = W.Form().Edit1;
  QStringList Codes;
  for (const char* Key : {"8", "4", "0", "1"}) {
    QTest::keyClicks(Edit1, QLatin1String(Key));
    Codes << W.CurrentCode();
  }
  // "8401" matches nothing: the row stays on the match of "840".
  EXPECT_EQ(Codes, (QStringList{"NEAR-3", "NEAR-3", "NEAR-3", "NEAR-3"}));
  QTest::keyClick(Edit1, Qt::Key_Backspace);
  QTest::keyClicks(Edit1, QStringLiteral("0000000059"));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("NEAR-2"));
  Edit1->selectAll();
  QTest::keyClick(Edit1, Qt::Key_Delete);
  EXPECT_EQ(Edit1->text(), QString());
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("NEAR-2"));
}

TEST(Search, NumbersOnlyFollowsTheLastRunOfTheSearchStep) {
  TWindowFixture W(Items);
  W.ShowActive();
  TForm1& F = W.Form();
  TEdit* Edit1 = F.Edit1;

  // Off at start although the mode is barcode; the first run switches it on.
  QTest::keyClicks(Edit1, QStringLiteral("ab"));
  EXPECT_EQ(Edit1->text(), QStringLiteral("a"));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("LOWER-1"));
  QTest::keyClick(Edit1, Qt::Key_Backspace);

  // Description chosen with an empty box: nothing runs, letters stay refused...
  QTest::mouseClick(F.RadioButton2, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), Edit1);
  QTest::keyClicks(Edit1, QStringLiteral("x"));
  EXPECT_EQ(Edit1->text(), QString());
  // ...until a change of either box runs the search step.
  QTest::keyClicks(F.Edit2, QStringLiteral("3"));
  QTest::keyClicks(Edit1, QStringLiteral("Tor"));
  EXPECT_EQ(Edit1->text(), QStringLiteral("Tor"));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("DESC-2"));

  // Barcode chosen while the box holds text: cleared at once, digits only from now on.
  QTest::mouseClick(F.RadioButton3, Qt::LeftButton);
  EXPECT_EQ(Edit1->text(), QString());
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("DESC-2"));
  EXPECT_EQ(QApplication::focusWidget(), Edit1);
  QTest::keyClicks(Edit1, QStringLiteral("x7"));
  EXPECT_EQ(Edit1->text(), QStringLiteral("7"));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("B-10"));
  EXPECT_TRUE(W.Boxes().Shown().empty());
}

TEST(Search, PastedTextGoesInAndIsSearchedAsItIs) {
  TWindowFixture W(Items);
  TEdit* Edit1 = W.Form().Edit1;
  QTest::keyClicks(Edit1, QStringLiteral("a"));  // barcode mode: NumbersOnly now on
  QTest::keyClick(Edit1, Qt::Key_Backspace);
  QApplication::clipboard()->setText(QStringLiteral("abc-1"));
  QTest::keyClick(Edit1, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit1->text(), QStringLiteral("abc-1"));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("LOWER-1"));
}

TEST(Search, ACopiesChangeRunsTheSearchAgainFromTheUnchangedText) {
  TWindowFixture W(Items);
  W.ShowActive();
  TForm1& F = W.Form();
  QTest::keyClicks(F.Edit1, QStringLiteral("840000000005"));
  ASSERT_EQ(W.CurrentCode(), QStringLiteral("NEAR-3"));

  const QModelIndex LastRow = F.DBGrid2->model()->index(6, 0);
  QTest::mouseClick(F.DBGrid2->viewport(), Qt::LeftButton, {}, F.DBGrid2->visualRect(LastRow).center());
  ASSERT_EQ(W.CurrentCode(), QStringLiteral("NULLBAR"));

  QTest::keyClicks(F.Edit2, QStringLiteral("5"));
  EXPECT_EQ(F.Edit2->text(), QStringLiteral("15"));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("NEAR-3"));
  // Setting the copies box to the text it holds is no change and runs nothing.
  QTest::mouseClick(F.DBGrid2->viewport(), Qt::LeftButton, {}, F.DBGrid2->visualRect(LastRow).center());
  F.Edit2->setText(QStringLiteral("15"));
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("NULLBAR"));
  // The copies box takes digits only.
  QTest::keyClicks(F.Edit2, QStringLiteral("x"));
  EXPECT_EQ(F.Edit2->text(), QStringLiteral("15"));
}

TEST(Search, ChoosingAModeClearsTheBoxFocusesItAndLeavesTheRow) {
  TWindowFixture W(Items);
  W.ShowActive();
  TForm1& F = W.Form();
  QTest::keyClicks(F.Edit1, QStringLiteral("840000000005"));

  // The checked button again: no handler, the text stays, the focus stays on the button.
  QTest::mouseClick(F.RadioButton3, Qt::LeftButton);
  EXPECT_EQ(F.Edit1->text(), QStringLiteral("840000000005"));
  EXPECT_EQ(QApplication::focusWidget(), F.RadioButton3);

  QTest::mouseClick(F.RadioButton1, Qt::LeftButton);
  EXPECT_TRUE(F.RadioButton1->isChecked());
  EXPECT_EQ(F.Edit1->text(), QString());
  EXPECT_EQ(QApplication::focusWidget(), F.Edit1);
  EXPECT_EQ(W.CurrentCode(), QStringLiteral("NEAR-3"));
  EXPECT_EQ(F.SearchMode(), TForm1::smCode);
}

}  // namespace

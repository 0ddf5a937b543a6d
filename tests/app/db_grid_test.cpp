/*
 * Exercises the item grid of a shown window over numbered rows. It checks where a located row
 * lands in the view, that the grid follows the dataset's walk and restriction, and that mouse and
 * keys move the dataset. It also checks that the indicator marks only the current row, that
 * nothing can be edited or sorted, that columns are resized by dragging, the width rule per
 * column, and an empty query. The grid geometry tests measure the view in whole lines of the first
 * row's height.
 */
#include "app/db_grid.h"
#include "tests/app/app_fixture.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int RowCount = 200;

// Codes are zero-padded to three digits and barcodes to 13 characters, so the codes sort in row
// order; row 7 gives "R007" and "8400000000007".
TWindowFixture::TRows Numbered() {
  TWindowFixture::TRows Rows;
  for (int I = 0; I < RowCount; ++I)
    Rows.push_back({QStringLiteral("R%1").arg(I, 3, 10, QChar(u'0')), QStringLiteral("Artículo %1").arg(I),
                    QStringLiteral("84%1").arg(I, 11, 10, QChar(u'0'))});
  return Rows;
}

// A shown window over 200 numbered rows, R000 to R199.
class DBGridTest : public testing::Test {
protected:
  // Showing the window here gives the viewport its real height before any test measures lines or
  // rows.
  DBGridTest() : W(Numbered()), Grid(W.Form().DBGrid2) { W.ShowActive(); }
  // The first row shown whole: at the end of the list the grid aligns its last
  // row with the bottom, and a part of a row may show above the first line.
  int FirstWholeRow() const {
    const int Row = Grid->rowAt(0);
    // A negative position means the row starts above the viewport, so only part of it shows and
    // the next row is the first whole one.
    return Grid->rowViewportPosition(Row) < 0 ? Row + 1 : Row;
  }
  // Integer division counts only whole lines: a 230-pixel viewport with 30-pixel rows gives 7, and
  // the partial eighth line is not counted.
  int Lines() const { return Grid->viewport()->height() / Grid->rowHeight(0); }
  bool Locate(const QString& Code) { return W.Form().QueryGuias->Locate(QStringLiteral("itemcode"), Code, loPartialKey); }
  void ClickCell(int Row, int Column) {
    // Clicks the centre of the cell's rectangle, so the press lands inside that cell whatever the
    // column widths.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(Grid->model()->index(Row, Column)).center());
  }

  TWindowFixture W;
  TDBGrid* Grid;
};

TEST_F(DBGridTest, ALocatedRowStandsMidwayOrAsNearAsTheEndsAllow) {
  const int L = Lines();
  ASSERT_GE(L, 5);
  EXPECT_EQ(Grid->VisibleLineCount(), L);
  // With L = 7, row 100 gets top 97, so 3 lines show above it and 3 below. Row 198 gets top 193,
  // which puts row 199 on the last line. The last case, row 196 with top 193, is where centring
  // and the end of the list give the same top.
  struct TCase {
    int Row, Top;
  } Cases[] = {
      {100, 100 - (L - 1) / 2},                  // middle
      {2, 0},                                    // near the top: fewer lines above
      {(L - 1) / 2, 0},                          // exactly enough lines above
      {RowCount - 2, RowCount - L},              // near the end: every following row shows
      {RowCount - 1, RowCount - L},              // the last row, on the last line
      {RowCount - 1 - L / 2, RowCount - 1 - L / 2 - (L - 1) / 2},
  };
  for (const TCase& C : Cases) {
    // Each case starts from another row, so the scroll position tested is not left over from the
    // previous case.
    Locate(QStringLiteral("R150"));  // from somewhere else each time
    ASSERT_TRUE(Locate(QStringLiteral("R%1").arg(C.Row, 3, 10, QChar(u'0'))));
    EXPECT_EQ(FirstWholeRow(), C.Top) << "row " << C.Row;
    EXPECT_EQ(Grid->currentIndex().row(), C.Row);
    EXPECT_EQ(Grid->Indicator()->CurrentRow(), C.Row);
  }
  // Near the end the grid's last line holds the list's last row.
  Locate(QStringLiteral("R198"));
  // Probes the middle of the bottom line, which must hold row 199.
  EXPECT_EQ(Grid->rowAt(Grid->viewport()->height() - Grid->rowHeight(0) / 2), RowCount - 1);
}

TEST_F(DBGridTest, FollowsTheWalkOfTheFillAndTheRestriction) {
  TItemQuery& Q = *W.Form().QueryGuias;
  Q.First();
  // Sixty Next calls from the first row leave row 60 current.
  for (int I = 0; I < 60; ++I) Q.Next();
  EXPECT_EQ(Grid->currentIndex().row(), 60);
  const QRect Shown = Grid->visualRect(Grid->currentIndex());
  EXPECT_TRUE(Grid->viewport()->rect().contains(Shown)) << "the walked-to row is scrolled into view";

  // The width set here must survive the restriction and its clearing, which is checked at the end.
  Grid->setColumnWidth(1, 333);  // the user drags a column wider
  Q.RestrictToItemCode(QStringLiteral("R150"));
  EXPECT_EQ(Grid->model()->rowCount(), 1);
  EXPECT_EQ(Grid->model()->index(0, 0).data().toString(), QStringLiteral("R150"));
  EXPECT_EQ(Grid->currentIndex().row(), 0);
  Q.ClearRestriction();
  EXPECT_EQ(Grid->model()->rowCount(), RowCount);
  EXPECT_EQ(Grid->currentIndex().row(), 0);
  EXPECT_EQ(FirstWholeRow(), 0);
  EXPECT_EQ(Grid->columnWidth(1), 333);
}

TEST_F(DBGridTest, MouseAndKeysMoveTheCurrentRowOfTheItemDataset) {
  TItemQuery& Q = *W.Form().QueryGuias;
  ClickCell(3, 1);
  EXPECT_EQ(Q.RecNo(), 3);
  EXPECT_EQ(Grid->Indicator()->CurrentRow(), 3);
  QTest::keyClick(Grid, Qt::Key_Down);
  EXPECT_EQ(Q.RecNo(), 4);
  QTest::keyClick(Grid, Qt::Key_PageDown);
  // The slack of three lines allows for partial lines and the exact page step.
  EXPECT_GT(Q.RecNo(), 4 + Lines() - 3);
  QTest::keyClick(Grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Q.RecNo(), RowCount - 1);
  QTest::keyClick(Grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Q.RecNo(), 0);
  // Tab moves between the columns and leaves the row alone.
  const int Column = Grid->currentIndex().column();
  QTest::keyClick(Grid, Qt::Key_Tab);
  EXPECT_EQ(Grid->currentIndex().column(), Column + 1);
  EXPECT_EQ(Q.RecNo(), 0);
}

// Dark pixels in the indicator beside Row.
int IndicatorInk(TDBGrid* Grid, int Row) {
  // Counts pixels with lightness below 100 in the band of the row's height on an image of the
  // indicator. A marked row is expected to give more than 6 such pixels; an unmarked row gives 0.
  const QImage Shot = Grid->Indicator()->viewport()->grab().toImage();
  const int Top = Grid->rowViewportPosition(Row);
  int Ink = 0;
  for (int Y = Top; Y < Top + Grid->rowHeight(Row); ++Y)
    for (int X = 0; X < Shot.width(); ++X) Ink += QColor(Shot.pixel(X, Y)).lightness() < 100;
  return Ink;
}

TEST_F(DBGridTest, TheIndicatorMarksTheCurrentRowOnly) {
  Locate(QStringLiteral("R003"));
  EXPECT_GT(IndicatorInk(Grid, 3), 6);
  EXPECT_EQ(IndicatorInk(Grid, 2), 0);
  ClickCell(4, 0);
  EXPECT_EQ(IndicatorInk(Grid, 3), 0);
  EXPECT_GT(IndicatorInk(Grid, 4), 6);
}

TEST_F(DBGridTest, IsReadOnlyAndItsTitlesDoNothingWhenClicked) {
  ClickCell(5, 0);
  // Tries a double click, F2 and typed text, so no way of starting an edit opens an editor.
  QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(Grid->currentIndex()).center());
  QTest::keyClick(Grid, Qt::Key_F2);
  QTest::keyClicks(Grid, QStringLiteral("zz"));
  EXPECT_TRUE(Grid->findChildren<QLineEdit*>().isEmpty()) << "no editor opened";
  EXPECT_EQ(Grid->model()->index(5, 0).data().toString(), QStringLiteral("R005"));
  EXPECT_FALSE(Grid->model()->flags(Grid->model()->index(5, 0)) & Qt::ItemIsEditable);

  QHeaderView* Titles = Grid->horizontalHeader();
  const int Middle = Titles->sectionViewportPosition(1) + Titles->sectionSize(1) / 2;
  // Clicks the middle of the second title. The current row stays 5 and the first row stays R000,
  // so the click neither moved the row nor sorted the grid.
  QTest::mouseClick(Titles->viewport(), Qt::LeftButton, {}, {Middle, Titles->height() / 2});
  EXPECT_EQ(W.Form().QueryGuias->RecNo(), 5);
  EXPECT_EQ(Grid->model()->index(0, 0).data().toString(), QStringLiteral("R000"));
  EXPECT_FALSE(Titles->isSortIndicatorShown());
}

TEST_F(DBGridTest, ColumnsWidenByDraggingTheSeparatorOfTheirTitle) {
  QHeaderView* Titles = Grid->horizontalHeader();
  const int Before = Grid->columnWidth(0);
  // One pixel inside the right end of the first title is where its separator can be grabbed.
  const QPoint Edge(Titles->sectionViewportPosition(0) + Before - 1, Titles->height() / 2);
  QTest::mousePress(Titles->viewport(), Qt::LeftButton, {}, Edge);
  QTest::mouseMove(Titles->viewport(), Edge + QPoint(40, 0));
  QTest::mouseRelease(Titles->viewport(), Qt::LeftButton, {}, Edge + QPoint(40, 0));
  EXPECT_EQ(Grid->columnWidth(0), Before + 40);
}

TEST(DBGrid, OneColumnPerQueryColumnTitledAndSizedByTheWidthRule) {
  TWindowFixture W({{"A1", "Tuerca", "84"}},
                   QStringLiteral("SELECT ItemCode, ItemName, CodeBars, 1 AS AQuiteLongColumnTitleThatIsWide "
                                  "FROM OITM ORDER BY rowid"));
  TDBGrid* Grid = W.Form().DBGrid2;
  const QFontMetrics M(Grid->font());
  ASSERT_EQ(Grid->model()->columnCount(), 4);
  const QStringList Titles = {"ItemCode", "ItemName", "CodeBars", "AQuiteLongColumnTitleThatIsWide"};
  for (int I = 0; I < 4; ++I)
    EXPECT_EQ(Grid->model()->headerData(I, Qt::Horizontal).toString(), Titles[I]);
  // SQLite states no length: the fallback display width applies.
  const int Fallback = TDBGrid::FallbackDisplayWidth * M.horizontalAdvance(u'0') + 4;
  for (int I = 0; I < 3; ++I) EXPECT_EQ(Grid->columnWidth(I), Fallback) << I;
  ASSERT_GT(M.horizontalAdvance(Titles[3]) + 4, Fallback);
  // A title wider than the fallback width decides the column's width instead.
  EXPECT_EQ(Grid->columnWidth(3), M.horizontalAdvance(Titles[3]) + 4);
  // A stated length counts in widths of "0".
  EXPECT_EQ(TDBGrid::ColumnWidth({"ItemCode", QMetaType::QString, 50}, M), 50 * M.horizontalAdvance(u'0') + 4);
  // A stated length of 1 is narrower than the title, so the title's width plus 4 is used: the
  // larger of the two measures wins.
  EXPECT_EQ(TDBGrid::ColumnWidth({"ItemCode", QMetaType::QString, 1}, M), M.horizontalAdvance(QStringLiteral("ItemCode")) + 4);
}

TEST(DBGrid, AnEmptyQueryShowsTitlesAndNoRow) {
  // With no rows, the default statement still yields its three columns.
  TWindowFixture W({});
  TDBGrid* Grid = W.Form().DBGrid2;
  EXPECT_EQ(Grid->model()->columnCount(), 3);
  EXPECT_EQ(Grid->model()->rowCount(), 0);
  EXPECT_EQ(Grid->Indicator()->CurrentRow(), -1);
  EXPECT_FALSE(Grid->currentIndex().isValid());
}

}  // namespace

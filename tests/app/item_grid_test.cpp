#include "app/item_grid.h"
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace guias {

namespace {

constexpr int rowCount = 200;

WindowFixture::Rows numbered() {
  WindowFixture::Rows rows;
  for (int i = 0; i < rowCount; ++i)
    rows.push_back({QStringLiteral("R%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Artículo %1").arg(i),
                    QStringLiteral("84%1").arg(i, 11, 10, QChar(u'0'))});
  return rows;
}

// A shown window over 200 numbered rows, R000 to R199.
class ItemGridTest : public testing::Test {
 protected:
  ItemGridTest() : m_w(numbered()), m_grid(m_w.form().itemGrid) { m_w.showActive(); }
  // The first row shown whole: at the end of the list the grid aligns its last
  // row with the bottom, and a part of a row may show above the first line.
  int firstWholeRow() const {
    const int row = m_grid->rowAt(0);
    return m_grid->rowViewportPosition(row) < 0 ? row + 1 : row;
  }
  int lines() const { return m_grid->viewport()->height() / m_grid->rowHeight(0); }
  bool locate(const QString& code) {
    return m_w.form().itemQuery->locate(QStringLiteral("itemcode"), code, LocateOption::PartialKey);
  }
  void clickCell(int row, int column) {
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                      m_grid->visualRect(m_grid->model()->index(row, column)).center());
  }

  WindowFixture m_w;
  ItemGrid* m_grid;
};

TEST_F(ItemGridTest, ALocatedRowStandsMidwayOrAsNearAsTheEndsAllow) {
  const int l = lines();
  ASSERT_GE(l, 5);
  EXPECT_EQ(m_grid->visibleLineCount(), l);
  struct Case {
    int row, top;
  } cases[] = {
      {100, 100 - (l - 1) / 2},      // middle
      {2, 0},                        // near the top: fewer lines above
      {(l - 1) / 2, 0},              // exactly enough lines above
      {rowCount - 2, rowCount - l},  // near the end: every following row shows
      {rowCount - 1, rowCount - l},  // the last row, on the last line
      {rowCount - 1 - l / 2, rowCount - 1 - l / 2 - (l - 1) / 2},
  };
  for (const Case& c : cases) {
    locate(QStringLiteral("R150"));  // from somewhere else each time
    ASSERT_TRUE(locate(QStringLiteral("R%1").arg(c.row, 3, 10, QChar(u'0'))));
    EXPECT_EQ(firstWholeRow(), c.top) << "row " << c.row;
    EXPECT_EQ(m_grid->currentIndex().row(), c.row);
    EXPECT_EQ(m_grid->indicator()->currentRow(), c.row);
  }
  // Near the end the grid's last line holds the list's last row.
  locate(QStringLiteral("R198"));
  EXPECT_EQ(m_grid->rowAt(m_grid->viewport()->height() - m_grid->rowHeight(0) / 2), rowCount - 1);
}

TEST_F(ItemGridTest, FollowsTheWalkOfTheFillAndTheRestriction) {
  ItemQuery& q = *m_w.form().itemQuery;
  q.first();
  for (int i = 0; i < 60; ++i) q.next();
  EXPECT_EQ(m_grid->currentIndex().row(), 60);
  const QRect shown = m_grid->visualRect(m_grid->currentIndex());
  EXPECT_TRUE(m_grid->viewport()->rect().contains(shown)) << "the walked-to row is scrolled into view";

  m_grid->setColumnWidth(1, 333);  // the user drags a column wider
  q.restrictToItemCode(QStringLiteral("R150"));
  EXPECT_EQ(m_grid->model()->rowCount(), 1);
  EXPECT_EQ(m_grid->model()->index(0, 0).data().toString(), QStringLiteral("R150"));
  EXPECT_EQ(m_grid->currentIndex().row(), 0);
  q.clearRestriction();
  EXPECT_EQ(m_grid->model()->rowCount(), rowCount);
  EXPECT_EQ(m_grid->currentIndex().row(), 0);
  EXPECT_EQ(firstWholeRow(), 0);
  EXPECT_EQ(m_grid->columnWidth(1), 333);
}

// The indicator column stands for its row: a click there moves the current
// row as a click on a cell does, and leaves the current column alone.
TEST_F(ItemGridTest, AClickOnTheIndicatorMovesTheCurrentRow) {
  ItemQuery& q = *m_w.form().itemQuery;
  clickCell(1, 2);
  GridIndicator* indicator = m_grid->indicator();
  for (int row : {3, 0, lines() - 1}) {
    const QPoint centre(indicator->viewport()->width() / 2,
                        indicator->sectionViewportPosition(row) + m_grid->rowHeight(row) / 2);
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(q.recNo(), row);
    EXPECT_EQ(indicator->currentRow(), row);
    EXPECT_EQ(m_grid->currentIndex(), m_grid->model()->index(row, 2));
  }
  // Scrolled down, the indicator's lines are the rows shown beside them.
  locate(QStringLiteral("R150"));
  const int top = m_grid->rowAt(0) + 1;
  QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                    QPoint(indicator->viewport()->width() / 2, indicator->sectionViewportPosition(top) + 2));
  EXPECT_EQ(q.recNo(), top);
}

TEST_F(ItemGridTest, MouseAndKeysMoveTheCurrentRowOfTheItemDataset) {
  ItemQuery& q = *m_w.form().itemQuery;
  clickCell(3, 1);
  EXPECT_EQ(q.recNo(), 3);
  EXPECT_EQ(m_grid->indicator()->currentRow(), 3);
  QTest::keyClick(m_grid, Qt::Key_Down);
  EXPECT_EQ(q.recNo(), 4);
  QTest::keyClick(m_grid, Qt::Key_PageDown);
  EXPECT_GT(q.recNo(), 4 + lines() - 3);
  QTest::keyClick(m_grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(q.recNo(), rowCount - 1);
  QTest::keyClick(m_grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(q.recNo(), 0);
  // Tab moves between the columns and leaves the row alone.
  const int column = m_grid->currentIndex().column();
  QTest::keyClick(m_grid, Qt::Key_Tab);
  EXPECT_EQ(m_grid->currentIndex().column(), column + 1);
  EXPECT_EQ(q.recNo(), 0);
}

// Dark pixels in the indicator beside Row.
int indicatorInk(ItemGrid* grid, int row) {
  const QImage shot = grid->indicator()->viewport()->grab().toImage();
  const int top = grid->rowViewportPosition(row);
  int ink = 0;
  for (int y = top; y < top + grid->rowHeight(row); ++y)
    for (int x = 0; x < shot.width(); ++x) ink += QColor(shot.pixel(x, y)).lightness() < 100;
  return ink;
}

TEST_F(ItemGridTest, TheIndicatorMarksTheCurrentRowOnly) {
  locate(QStringLiteral("R003"));
  EXPECT_GT(indicatorInk(m_grid, 3), 6);
  EXPECT_EQ(indicatorInk(m_grid, 2), 0);
  clickCell(4, 0);
  EXPECT_EQ(indicatorInk(m_grid, 3), 0);
  EXPECT_GT(indicatorInk(m_grid, 4), 6);
}

TEST_F(ItemGridTest, IsReadOnlyAndItsTitlesDoNothingWhenClicked) {
  clickCell(5, 0);
  QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(m_grid->currentIndex()).center());
  QTest::keyClick(m_grid, Qt::Key_F2);
  QTest::keyClicks(m_grid, QStringLiteral("zz"));
  EXPECT_TRUE(m_grid->findChildren<QLineEdit*>().isEmpty()) << "no editor opened";
  EXPECT_EQ(m_grid->model()->index(5, 0).data().toString(), QStringLiteral("R005"));
  EXPECT_FALSE(m_grid->model()->flags(m_grid->model()->index(5, 0)) & Qt::ItemIsEditable);

  QHeaderView* titles = m_grid->horizontalHeader();
  const int middle = titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2;
  QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, {middle, titles->height() / 2});
  EXPECT_EQ(m_w.form().itemQuery->recNo(), 5);
  EXPECT_EQ(m_grid->model()->index(0, 0).data().toString(), QStringLiteral("R000"));
  EXPECT_FALSE(titles->isSortIndicatorShown());
}

TEST_F(ItemGridTest, ColumnsWidenByDraggingTheSeparatorOfTheirTitle) {
  QHeaderView* titles = m_grid->horizontalHeader();
  const int before = m_grid->columnWidth(0);
  const QPoint edge(titles->sectionViewportPosition(0) + before - 1, titles->height() / 2);
  QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, edge);
  QTest::mouseMove(titles->viewport(), edge + QPoint(40, 0));
  QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
  EXPECT_EQ(m_grid->columnWidth(0), before + 40);
}

TEST(ItemGrid, OneColumnPerQueryColumnTitledAndSizedByTheWidthRule) {
  WindowFixture w({{"A1", "Tuerca", "84"}},
                  QStringLiteral("SELECT ItemCode, ItemName, CodeBars, 1 AS AQuiteLongColumnTitleThatIsWide "
                                 "FROM OITM ORDER BY rowid"));
  ItemGrid* grid = w.form().itemGrid;
  const QFontMetrics m(grid->font());
  ASSERT_EQ(grid->model()->columnCount(), 4);
  const QStringList titles = {"ItemCode", "ItemName", "CodeBars", "AQuiteLongColumnTitleThatIsWide"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
  // SQLite states no length: the fallback display width applies.
  const int fallback = ItemGrid::fallbackDisplayWidth * m.horizontalAdvance(u'0') + 4;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(grid->columnWidth(i), fallback) << i;
  ASSERT_GT(m.horizontalAdvance(titles[3]) + 4, fallback);
  EXPECT_EQ(grid->columnWidth(3), m.horizontalAdvance(titles[3]) + 4);
  // A stated length counts in widths of "0".
  EXPECT_EQ(ItemGrid::widthForField({"ItemCode", QMetaType::QString, 50}, m), 50 * m.horizontalAdvance(u'0') + 4);
  EXPECT_EQ(ItemGrid::widthForField({"ItemCode", QMetaType::QString, 1}, m),
            m.horizontalAdvance(QStringLiteral("ItemCode")) + 4);
}

TEST(ItemGrid, AnEmptyQueryShowsTitlesAndNoRow) {
  WindowFixture w({});
  ItemGrid* grid = w.form().itemGrid;
  EXPECT_EQ(grid->model()->columnCount(), 3);
  EXPECT_EQ(grid->model()->rowCount(), 0);
  EXPECT_EQ(grid->indicator()->currentRow(), -1);
  EXPECT_FALSE(grid->currentIndex().isValid());
}

}  // namespace

}  // namespace guias

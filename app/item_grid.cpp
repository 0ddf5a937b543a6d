/*
 * Implements the read-only item grid and the arrow column that marks its current row. ItemGrid
 * listens to the dataset's rowsChanged and currentChanged signals, resets ItemGridModel, and moves
 * its own selection to follow. The selection model's currentChanged sends the user's moves back to
 * the dataset through moveTo. The m_following flag is set during each change the grid makes
 * itself, so those changes never echo back to the dataset. The grid shows no rows or columns until
 * setDataSource gives it a dataset.
 */
#include "app/item_grid.h"

#include "app/item_grid_model.h"
#include "erp/data_source.h"
#include "erp/item_query.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

namespace guias {

GridIndicator::GridIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
  // Fixed mode keeps every row at the default section size, which visibleLineCount and centreRow
  // divide by.
  setSectionResizeMode(QHeaderView::Fixed);
  setSectionsClickable(false);
  setHighlightSections(false);
}

void GridIndicator::setCurrentRow(int row) {
  if (row == m_currentRow) return;
  m_currentRow = row;
  // Only the viewport is repainted, so the arrow moves without a new layout.
  viewport()->update();
}

QSize GridIndicator::sizeHint() const { return {width, defaultSectionSize()}; }

void GridIndicator::paintEvent(QPaintEvent* event) {
  QHeaderView::paintEvent(event);
  if (m_currentRow < 0 || m_currentRow >= count()) return;
  const QRectF section(0, sectionViewportPosition(m_currentRow), viewport()->width(), sectionSize(m_currentRow));
  const QPointF centre = section.center();
  // Half the arrow's height is 4 pixels, or less on short rows so the arrow stays inside its
  // section; a 17-pixel row gives min(4, 7.5) = 4.
  const qreal half = std::min<qreal>(4, section.height() / 2 - 1);
  // The triangle points right and is centred in the section: 2×half tall and half+1 wide.
  const QPointF arrow[] = {{centre.x() - half / 2, centre.y() - half},
                           {centre.x() - half / 2, centre.y() + half},
                           {centre.x() + half / 2 + 1, centre.y()}};
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().color(QPalette::WindowText));
  painter.drawPolygon(arrow, 3);
}

// The indicator's sections are not clickable (that would select whole rows),
// but a press beside a row is a click on that row.
void GridIndicator::mousePressEvent(QMouseEvent* event) {
  // logicalIndexAt gives -1 for a press below the last row, so such a press emits nothing.
  const int row = logicalIndexAt(event->position().toPoint().y());
  if (event->button() == Qt::LeftButton && row >= 0) emit rowPressed(row);
  QHeaderView::mousePressEvent(event);
}

ItemGrid::ItemGrid(QWidget* parent)
    : QTableView(parent), m_model(new ItemGridModel(this)), m_indicator(new GridIndicator(this)) {
  setVerticalHeader(m_indicator);
  // The row height is the font height plus 3 pixels, and every row uses it.
  m_indicator->setDefaultSectionSize(fontMetrics().height() + 3);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(true);
  setModel(m_model);
  // Each change of the current cell, whether by the user or by followCurrent, arrives here;
  // userMovedTo drops the ones the grid made itself.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { userMovedTo(current); });
  // The current column is kept, or column 0 is used when there is none (column -1).
  connect(m_indicator, &GridIndicator::rowPressed, this,
          [this](int row) { setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column()))); });
}

ItemQuery* ItemGrid::dataSet() const { return m_dataSource ? m_dataSource->dataSet() : nullptr; }

void ItemGrid::setDataSource(DataSource* source) {
  // Every connection from the old dataset to this grid is cut before switching.
  if (ItemQuery* old = dataSet()) old->disconnect(this);
  m_dataSource = source;
  ItemQuery* newSource = dataSet();
  if (newSource) {
    connect(newSource, &ItemQuery::rowsChanged, this, &ItemGrid::rowsChanged);
    connect(newSource, &ItemQuery::currentChanged, this, &ItemGrid::followCurrent);
  }
  // -1 never equals a column count, so rowsChanged takes widths from the new fields rather than
  // keeping the old ones.
  m_columnCount = -1;
  rowsChanged();
  // The new dataset's current row is shown without centring; -1 clears the selection.
  followCurrent(newSource ? newSource->recNo() : -1, false);
}

void ItemGrid::rowsChanged() {
  // Resetting the model moves the view's current index; the flag keeps that from moving the
  // dataset and is restored on return.
  QScopedValueRollback guard(m_following, true);
  ItemQuery* query = dataSet();
  const int columns = query && query->active() ? query->fieldCount() : 0;
  std::vector<int> widths;
  if (columns == m_columnCount)  // same columns: keep what the user dragged them to
    for (int i = 0; i < columns; ++i) widths.push_back(columnWidth(i));
  m_model->setDataSet(query);
  m_columnCount = columns;
  // Widths are empty when the column count changed, or when there are no columns; with 0 columns
  // applyColumnWidths does nothing.
  if (widths.empty()) {
    applyColumnWidths();
  } else {
    for (int i = 0; i < columns; ++i) setColumnWidth(i, widths[i]);
  }
  // The arrow is cleared until followCurrent sets it again.
  m_indicator->setCurrentRow(-1);
}

void ItemGrid::applyColumnWidths() {
  const QFontMetrics metrics(font());
  // This is reached only with m_columnCount > 0, which needs an active dataset, so dataSet() is
  // not null inside the loop.
  for (int i = 0; i < m_columnCount; ++i) setColumnWidth(i, widthForField(dataSet()->fieldDef(i), metrics));
}

int ItemGrid::widthForField(const FieldDef& field, const QFontMetrics& metrics) {
  // Example: a field of size 10, in a font whose "0" is 7 pixels wide, gives 10 × 7 + 4 = 74
  // pixels, unless its name is wider.
  const int characters = field.size > 0 ? field.size : fallbackDisplayWidth;
  const int width = characters * metrics.horizontalAdvance(u'0') + 4;
  return std::max(width, metrics.horizontalAdvance(field.name) + 4);
}

int ItemGrid::visibleLineCount() const {
  // Example: a 160-pixel viewport with 17-pixel rows holds 9 whole rows; both the result and the
  // divisor are at least 1.
  return std::max(1, viewport()->height() / std::max(1, m_indicator->defaultSectionSize()));
}

// ScrollPerItem makes the scroll bar's value a row number.
int ItemGrid::topRow() const { return verticalScrollBar()->value(); }

void ItemGrid::followCurrent(int row, bool centre) {
  QScopedValueRollback guard(m_following, true);
  m_indicator->setCurrentRow(row);
  // A row out of range, including -1 for no current row, leaves nothing selected.
  if (row < 0 || row >= m_model->rowCount()) {
    selectionModel()->clear();
    return;
  }
  const QModelIndex cell = m_model->index(row, std::max(0, currentIndex().column()));
  selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
  if (centre) {
    centreRow(row);
  } else {
    scrollTo(cell);
  }
}

void ItemGrid::centreRow(int row) {
  // The scroll range follows a change of rows only at the next layout: bring it up to date.
  executeDelayedItemsLayout();
  updateGeometries();
  const int lines = visibleLineCount();
  // This puts Row in the middle, clamped so that the last page stays full and top is never
  // negative: with 9 lines and 100 rows, row 50 gives top 46 and row 98 gives top 91.
  const int top = std::max(0, std::min(row - (lines - 1) / 2, m_model->rowCount() - lines));
  verticalScrollBar()->setValue(top);
}

void ItemGrid::userMovedTo(const QModelIndex& current) {
  ItemQuery* query = dataSet();
  // Moves the grid made itself, invalid indexes and the row already current are skipped, so moveTo
  // runs only for the user's own moves.
  if (m_following || !query || !current.isValid() || current.row() == query->recNo()) return;
  query->moveTo(current.row());
}

}  // namespace guias

/*
 * Binds a read-only table view to the item query behind a data source and keeps the two in step.
 * RowsChanged reloads the model and column widths, and FollowCurrent moves the selection and the
 * arrow to the query's row. FFollowing is set while either runs, so UserMovedTo does not send
 * those moves back to the query as a MoveTo.
 */
#include "app/db_grid.h"

#include "app/item_grid_model.h"
#include "erp/data_source.h"
#include "erp/item_query.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

TGridIndicator::TGridIndicator(QWidget* Parent) : QHeaderView(Qt::Vertical, Parent) {
  setSectionResizeMode(QHeaderView::Fixed);
  setSectionsClickable(false);
  setHighlightSections(false);
}

void TGridIndicator::SetCurrentRow(int Row) {
  if (Row == FCurrentRow) return;
  FCurrentRow = Row;
  viewport()->update();
}

QSize TGridIndicator::sizeHint() const { return {Width, defaultSectionSize()}; }

void TGridIndicator::paintEvent(QPaintEvent* Event) {
  QHeaderView::paintEvent(Event);
  // Nothing is drawn for -1, which RowsChanged resets the arrow to, or for a row the model no
  // longer has.
  if (FCurrentRow < 0 || FCurrentRow >= count()) return;
  const QRectF Section(0, sectionViewportPosition(FCurrentRow), viewport()->width(), sectionSize(FCurrentRow));
  const QPointF Centre = Section.center();
  // Half the arrow's height is 4 pixels, or less on short rows so the triangle stays inside its
  // section; a section 16 pixels high gives min(4, 7) = 4.
  const qreal Half = std::min<qreal>(4, Section.height() / 2 - 1);
  const QPointF Arrow[] = {{Centre.x() - Half / 2, Centre.y() - Half},
                           {Centre.x() - Half / 2, Centre.y() + Half},
                           {Centre.x() + Half / 2 + 1, Centre.y()}};
  QPainter Painter(viewport());
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(palette().color(QPalette::WindowText));
  Painter.drawPolygon(Arrow, 3);
}

TDBGrid::TDBGrid(QWidget* Parent) : QTableView(Parent), FModel(new TItemGridModel(this)),
                                     FIndicator(new TGridIndicator(this)) {
  setVerticalHeader(FIndicator);
  // Every row is one text line plus 3 pixels, and VisibleLineCount and CentreRow rely on this
  // fixed size.
  FIndicator->setDefaultSectionSize(fontMetrics().height() + 3);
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
  setModel(FModel);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) { UserMovedTo(Current); });
}

TItemQuery* TDBGrid::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDBGrid::SetDataSource(TDataSource* Source) {
  // Drops every connection from the old query to this grid, so its signals stop reaching it.
  if (TItemQuery* Old = DataSet()) Old->disconnect(this);
  FDataSource = Source;
  TItemQuery* New = DataSet();
  if (New) {
    connect(New, &TItemQuery::RowsChanged, this, &TDBGrid::RowsChanged);
    connect(New, &TItemQuery::CurrentChanged, this, &TDBGrid::FollowCurrent);
  }
  // -1 matches no real column count, so the next RowsChanged computes fresh widths instead of
  // keeping the dragged ones.
  FColumnCount = -1;
  RowsChanged();
  FollowCurrent(New ? New->RecNo() : -1, false);
}

void TDBGrid::RowsChanged() {
  // Resetting the model moves the current index; the flag keeps that move from reaching the query.
  QScopedValueRollback Guard(FFollowing, true);
  TItemQuery* Query = DataSet();
  const int Columns = Query && Query->Active() ? Query->FieldCount() : 0;
  std::vector<int> Widths;
  if (Columns == FColumnCount)  // same columns: keep what the user dragged them to
    for (int I = 0; I < Columns; ++I) Widths.push_back(columnWidth(I));
  FModel->SetDataSet(Query);
  FColumnCount = Columns;
  if (Widths.empty()) {
    ApplyColumnWidths();
  } else {
    for (int I = 0; I < Columns; ++I) setColumnWidth(I, Widths[I]);
  }
  // The arrow stays hidden until the next FollowCurrent.
  FIndicator->SetCurrentRow(-1);
}

void TDBGrid::ApplyColumnWidths() {
  const QFontMetrics Metrics(font());
  for (int I = 0; I < FColumnCount; ++I) setColumnWidth(I, ColumnWidth(DataSet()->FieldDef(I), Metrics));
}

int TDBGrid::ColumnWidth(const TFieldDef& Field, const QFontMetrics& Metrics) {
  // A size of 0 or less falls back to FallbackDisplayWidth. Size 10 with a '0' 7 pixels wide gives
  // 10 * 7 + 4 = 74, unless the name is wider.
  const int Characters = Field.Size > 0 ? Field.Size : FallbackDisplayWidth;
  const int Width = Characters * Metrics.horizontalAdvance(u'0') + 4;
  return std::max(Width, Metrics.horizontalAdvance(Field.Name) + 4);
}

int TDBGrid::VisibleLineCount() const {
  return std::max(1, viewport()->height() / std::max(1, FIndicator->defaultSectionSize()));
}

int TDBGrid::TopRow() const { return verticalScrollBar()->value(); }

void TDBGrid::FollowCurrent(int Row, bool Centre) {
  QScopedValueRollback Guard(FFollowing, true);
  FIndicator->SetCurrentRow(Row);
  if (Row < 0 || Row >= FModel->rowCount()) {
    selectionModel()->clear();
    return;
  }
  // Keeps the column the user was on; with no current index the column is -1, so column 0 is used.
  const QModelIndex Cell = FModel->index(Row, std::max(0, currentIndex().column()));
  selectionModel()->setCurrentIndex(Cell, QItemSelectionModel::ClearAndSelect);
  if (Centre) {
    CentreRow(Row);
  } else {
    scrollTo(Cell);
  }
}

void TDBGrid::CentreRow(int Row) {
  // The scroll range follows a change of rows only at the next layout: bring it up to date.
  executeDelayedItemsLayout();
  updateGeometries();
  const int Lines = VisibleLineCount();
  // Puts Row on the middle line, clamped so the last page stays full and the top is never
  // negative. With 100 rows and 9 lines, row 50 gives top 46 and row 98 gives 91.
  const int Top = std::max(0, std::min(Row - (Lines - 1) / 2, FModel->rowCount() - Lines));
  verticalScrollBar()->setValue(Top);
}

void TDBGrid::UserMovedTo(const QModelIndex& Current) {
  TItemQuery* Query = DataSet();
  // Skips moves the grid makes itself and moves to the row already current, so the query is not
  // moved twice.
  if (FFollowing || !Query || !Current.isValid() || Current.row() == Query->RecNo()) return;
  Query->MoveTo(Current.row());
}

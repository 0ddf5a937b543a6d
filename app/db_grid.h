#pragma once

#include <QHeaderView>
#include <QTableView>

class QFontMetrics;
class TDataSource;
class TItemGridModel;
class TItemQuery;
struct TFieldDef;

// The narrow column at the grid's left that marks the current row with an arrow.
class TGridIndicator : public QHeaderView {
  Q_OBJECT
public:
  static constexpr int Width = 12;
  explicit TGridIndicator(QWidget* Parent);
  void SetCurrentRow(int Row);
  int CurrentRow() const { return FCurrentRow; }
  QSize sizeHint() const override;  // fixed, so a million rows are never measured

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  int FCurrentRow = -1;
};

// A read-only grid over the item dataset of a data link. It shows the visible
// rows, follows the dataset's current row wherever it moves, and moves it when
// the user clicks a row or moves with the keyboard.
class TDBGrid : public QTableView {
  Q_OBJECT
public:
  // Display width of a column whose driver states no length.
  static constexpr int FallbackDisplayWidth = 20;

  explicit TDBGrid(QWidget* Parent = nullptr);

  void SetDataSource(TDataSource* Source);
  TDataSource* DataSource() const { return FDataSource; }

  // Width of a column: its display width in characters times the width of "0",
  // plus 4; never narrower than its title plus 4.
  static int ColumnWidth(const TFieldDef& Field, const QFontMetrics& Metrics);
  // Whole rows that fit in the grid's visible area, and the first row shown.
  int VisibleLineCount() const;
  int TopRow() const;
  TGridIndicator* Indicator() const { return FIndicator; }

private:
  TItemQuery* DataSet() const;
  void RowsChanged();
  void FollowCurrent(int Row, bool Centre);
  void CentreRow(int Row);
  void UserMovedTo(const QModelIndex& Current);
  void ApplyColumnWidths();

  TDataSource* FDataSource = nullptr;
  TItemGridModel* FModel;
  TGridIndicator* FIndicator;
  int FColumnCount = 0;
  bool FFollowing = false;
};

#pragma once

#include <QHeaderView>
#include <QTableView>

class QFontMetrics;

namespace guias {

class DataSource;
class ItemGridModel;
class ItemQuery;
struct FieldDef;

// The narrow column at the grid's left that marks the current row with an arrow.
class GridIndicator : public QHeaderView {
  Q_OBJECT
 public:
  static constexpr int width = 12;
  explicit GridIndicator(QWidget* parent);
  void setCurrentRow(int row);
  int currentRow() const { return m_currentRow; }
  QSize sizeHint() const override;  // fixed, so a million rows are never measured

 signals:
  // The user pressed the mouse beside Row.
  void rowPressed(int row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int m_currentRow = -1;
};

// A read-only grid over the item dataset of a data link. It shows the visible
// rows, follows the dataset's current row wherever it moves, and moves it when
// the user clicks a row or moves with the keyboard.
class ItemGrid : public QTableView {
  Q_OBJECT
 public:
  // Display width of a column whose driver states no length.
  static constexpr int fallbackDisplayWidth = 20;

  explicit ItemGrid(QWidget* parent = nullptr);

  void setDataSource(DataSource* source);
  DataSource* dataSource() const { return m_dataSource; }

  // Width of a column: its display width in characters times the width of "0",
  // plus 4; never narrower than its title plus 4.
  static int widthForField(const FieldDef& field, const QFontMetrics& metrics);
  // Whole rows that fit in the grid's visible area, and the first row shown.
  int visibleLineCount() const;
  int topRow() const;
  GridIndicator* indicator() const { return m_indicator; }

 private:
  ItemQuery* dataSet() const;
  void rowsChanged();
  void followCurrent(int row, bool centre);
  void centreRow(int row);
  void userMovedTo(const QModelIndex& current);
  void applyColumnWidths();

  DataSource* m_dataSource = nullptr;
  ItemGridModel* m_model;
  GridIndicator* m_indicator;
  int m_columnCount = 0;
  bool m_following = false;
};

}  // namespace guias

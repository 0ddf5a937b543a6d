#pragma once

#include <QAbstractTableModel>

class TItemQuery;

// The item dataset's visible rows as a table for the grid. Cells are read from
// the dataset when painted; nothing is copied, so a million rows cost nothing here.
class TItemGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetDataSet(TItemQuery* DataSet);
  TItemQuery* DataSet() const { return FDataSet; }
  // The dataset's visible rows or columns changed.
  void Reload();

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
  TItemQuery* FDataSet = nullptr;
};

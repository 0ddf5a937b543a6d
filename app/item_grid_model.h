#pragma once

#include <QAbstractTableModel>

namespace guias {

class ItemQuery;

// The item dataset's visible rows as a table for the grid. Cells are read from
// the dataset when painted; nothing is copied, so a million rows cost nothing here.
class ItemGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void setDataSet(ItemQuery* dataSet);
  ItemQuery* dataSet() const { return m_dataSet; }
  // The dataset's visible rows or columns changed.
  void reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  ItemQuery* m_dataSet = nullptr;
};

}  // namespace guias

/*
 * Presents the dataset's rows and fields to the view without copying them: each count and cell is
 * asked of ItemQuery when the view needs it. setDataSet and reload only reset the model, so the
 * view asks again.
 */
#include "app/item_grid_model.h"

#include "erp/item_query.h"

namespace guias {

void ItemGridModel::setDataSet(ItemQuery* dataSet) {
  beginResetModel();
  m_dataSet = dataSet;
  endResetModel();
}

void ItemGridModel::reload() {
  beginResetModel();
  endResetModel();
}

int ItemGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_dataSet ? 0 : m_dataSet->recordCount();
}

int ItemGridModel::columnCount(const QModelIndex& parent) const {
  // Columns need an active dataset, while rows take recordCount whatever the dataset's state.
  return parent.isValid() || !m_dataSet || !m_dataSet->active() ? 0 : m_dataSet->fieldCount();
}

QVariant ItemGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
    return {};
  return m_dataSet->visibleText(index.row(), index.column()).toString();
}

QVariant ItemGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  return m_dataSet->fieldDef(section).name;
}

Qt::ItemFlags ItemGridModel::flags(const QModelIndex& index) const {
  // Cells can be selected but never edited.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace guias

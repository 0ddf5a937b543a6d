#include "app/item_grid_model.h"

#include "erp/item_query.h"

void TItemGridModel::SetDataSet(TItemQuery* DataSet) {
  beginResetModel();
  FDataSet = DataSet;
  endResetModel();
}

void TItemGridModel::Reload() {
  beginResetModel();
  endResetModel();
}

int TItemGridModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() || !FDataSet ? 0 : FDataSet->RecordCount();
}

int TItemGridModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() || !FDataSet || !FDataSet->Active() ? 0 : FDataSet->FieldCount();
}

QVariant TItemGridModel::data(const QModelIndex& Index, int Role) const {
  if (Role != Qt::DisplayRole || !Index.isValid() || Index.row() >= rowCount() || Index.column() >= columnCount())
    return {};
  return FDataSet->VisibleText(Index.row(), Index.column()).toString();
}

QVariant TItemGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 || Section >= columnCount())
    return {};
  return FDataSet->FieldDef(Section).Name;
}

Qt::ItemFlags TItemGridModel::flags(const QModelIndex& Index) const {
  return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

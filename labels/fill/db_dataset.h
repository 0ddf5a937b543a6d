#pragma once

#include "labels/template/data_set.h"

#include <vector>

class TDataSource;
class TRowSource;

// The report dataset over the item dataset: walks its rows for the fill and
// reads a named column of the current row, as a value or as display text.
// The rows come from DataSet when set, otherwise from DataSource's dataset.
class TfrxDBDataset final : public TfrxCustomDBDataSet {
  FRX_COMPONENT_CLASS(TfrxDBDataset, "TfrxDBDataset")
  TfrxDBDataset() = default;

  TDataSource* DataSource = nullptr;
  TRowSource* DataSet = nullptr;

  // Takes the item dataset; EfrxError "DataSet %s is not connected to data"
  // when there is none.
  void Initialize() override;
  void Finalize() override;
  // Opens the item dataset when closed and builds the column list.
  void Open() override;
  void Close() override;
  void First() override;
  void Next() override;
  bool Eof() override;
  QVariant GetValue(const QString& Index) override;
  QString GetDisplayText(const QString& Index) override;
  TfrxFieldType GetFieldType(const QString& Index) override;
  bool IsBlobField(const QString& Index) override;
  void AssignBlobTo(const QString& Index, QStringList& Lines) override;
  void GetFieldList(QStringList& List) override;
  int RecordCount() override;

  // The item dataset taken by Initialize; nullptr before.
  TRowSource* ItemDataSet() const { return FDS; }

private:
  struct TColumn {
    QString Name;
    int Index;  // in the item dataset
  };

  void EnsureOpen();
  void BuildColumnList();
  // The column's index in the item dataset, or -1 when it is not in the list.
  int FindColumn(const QString& Name) const;
  QString QuotedName(const QString& Index) const;
  // Records Text in the error list of the report being filled, after the
  // name of the object being filled.
  void ReportError(const QString& Text) const;
  int CurrentRow() const;
  void MoveToRow(int Row);

  TRowSource* FDS = nullptr;
  bool FInitialized = false;
  bool FEof = false;
  int FSavedRow = -1;
  int FCounter = 0;
  std::vector<TColumn> FColumns;  // sorted by name, ignoring case
};

// Names DataSet as the label's report dataset (frxDBDataset1), the name the
// label's objects read it by.
void NameAsLabelDataSet(TfrxDBDataset& DataSet);

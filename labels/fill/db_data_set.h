#pragma once

#include "labels/template/data_set.h"

#include <vector>

namespace guias {

class RowSource;
class RowSourceLink;

// The report dataset over the item dataset: walks its rows for the fill and
// reads a named column of the current row, as a value or as display text.
// The rows come from DataSet when set, otherwise from the row source that
// dataSource links to.
class DbDataSet final : public CustomDbDataSet {
  GUIAS_COMPONENT_CLASS(DbDataSet, "TfrxDBDataset")
  DbDataSet() = default;

  RowSourceLink* dataSource = nullptr;
  RowSource* dataSet = nullptr;

  // Takes the item dataset; ReportError "DataSet %s is not connected to data"
  // when there is none.
  void initialize() override;
  void finalize() override;
  // Opens the item dataset when closed and builds the column list.
  void open() override;
  void close() override;
  void first() override;
  void next() override;
  bool eof() override;
  QVariant getValue(const QString& index) override;
  QString getDisplayText(const QString& index) override;
  FieldType getFieldType(const QString& index) override;
  bool isBlobField(const QString& index) override;
  void assignBlobTo(const QString& index, QStringList& lines) override;
  void getFieldList(QStringList& list) override;
  int recordCount() override;

  // The item dataset taken by Initialize; nullptr before.
  RowSource* itemDataSet() const { return m_ds; }

 private:
  struct Column {
    QString name;
    int index;  // in the item dataset
  };

  void ensureOpen();
  void buildColumnList();
  // The column's index in the item dataset, or -1 when it is not in the list.
  int findColumn(const QString& name) const;
  QString quotedName(const QString& index) const;
  // Records Text in the error list of the report being filled, after the
  // name of the object being filled.
  void reportError(const QString& text) const;

  RowSource* m_ds = nullptr;
  bool m_initialized = false;
  bool m_eof = false;
  int m_savedRow = -1;
  int m_counter = 0;
  std::vector<Column> m_columns;  // sorted by name, ignoring case
};

// Names DataSet as the label's report dataset (labelDataset), the name the
// label's objects read it by.
void nameAsLabelDataSet(DbDataSet& dataSet);

}  // namespace guias

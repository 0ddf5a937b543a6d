#pragma once

#include <QString>

class TItemQuery;

// The data link (EnlaceSAP) that joins the item dataset to its readers, the
// grid and the report dataset: both see one current row through it.
class TDataSource {
public:
  explicit TDataSource(TItemQuery* DataSet = nullptr, QString Name = QStringLiteral("EnlaceSAP"))
      : FDataSet(DataSet), FName(std::move(Name)) {}

  TItemQuery* DataSet() const { return FDataSet; }
  void SetDataSet(TItemQuery* DataSet) { FDataSet = DataSet; }
  const QString& Name() const { return FName; }

private:
  TItemQuery* FDataSet;
  QString FName;
};

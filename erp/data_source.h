#pragma once

#include "rows/row_source.h"

#include <QString>
#include <utility>

namespace guias {

class ItemQuery;

// The data link (itemSource) that joins the item dataset to its readers, the
// grid and the report dataset: both see one current row through it.
class DataSource final : public RowSourceLink {
 public:
  explicit DataSource(ItemQuery* dataSet = nullptr, QString name = QStringLiteral("EnlaceSAP"))
      : m_dataSet(dataSet), m_name(std::move(name)) {}

  ItemQuery* dataSet() const { return m_dataSet; }
  void setDataSet(ItemQuery* dataSet) { m_dataSet = dataSet; }
  const QString& name() const { return m_name; }

  RowSource* rowSource() const override;

 private:
  ItemQuery* m_dataSet;
  QString m_name;
};

}  // namespace guias

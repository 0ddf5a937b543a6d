#pragma once

#include "rows/row_source.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace guias {

class ItemQuery;

// Where one item code's rows lie among the rows of a batch.
struct CodeRows {
  QString code;
  int first = 0;
  int count = 0;
};

// The rows of several item codes, code after code in the order given and each
// code's rows in the query's order: what one fill of a batch reads. The rows
// are those the item dataset's restriction would show, found in one pass over
// the rows (no index of the codes is built for a run that searches once), and
// copied; the dataset's own visible rows are left as they are.
class BatchRows final : public RowSource {
 public:
  BatchRows(ItemQuery& query, const QStringList& codes);

  // The codes that have rows, in the order given; the others are missingCodes().
  const std::vector<CodeRows>& codes() const { return m_codes; }
  const QStringList& missingCodes() const { return m_missing; }

  QString name() const override { return m_name; }
  bool active() const override { return true; }
  void open() override {}
  int fieldCount() const override { return static_cast<int>(m_fields.size()); }
  const FieldDef& fieldDef(int index) const override { return m_fields[index]; }
  int findField(const QString& name) const override;
  QVariant fieldValue(int index) const override;
  int recordCount() const override { return static_cast<int>(m_values.size() / std::max<size_t>(m_fields.size(), 1)); }
  int recNo() const override { return m_current; }
  void moveTo(int visibleRow) override;
  void first() override;
  void next() override;
  bool eof() const override { return m_eof; }

 private:
  QString m_name;
  std::vector<FieldDef> m_fields;
  std::vector<QVariant> m_values;  // row after row
  std::vector<CodeRows> m_codes;
  QStringList m_missing;
  int m_current = -1;
  bool m_eof = true;
};

}  // namespace guias

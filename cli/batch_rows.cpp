/*
 * Copies the rows of the asked item codes out of an ItemQuery into one flat table and serves it as
 * a RowSource. Each found code gets a CodeRows span, and each code without rows is listed as
 * missing. The cursor starts at -1 with eof set until first() or moveTo() lands on a row.
 */
#include "cli/batch_rows.h"

#include "erp/item_query.h"

namespace guias {

BatchRows::BatchRows(ItemQuery& query, const QStringList& codes) : m_name(query.name()) {
  for (int column = 0; column < query.fieldCount(); ++column) m_fields.push_back(query.fieldDef(column));
  const std::vector<std::vector<int>> rowsOfCodes = query.rowsOfItemCodes(codes);
  for (qsizetype i = 0; i < codes.size(); ++i) {
    const std::vector<int>& rows = rowsOfCodes[i];
    if (rows.empty()) {
      m_missing << codes[i];
      continue;
    }
    // recordCount() counts the rows copied so far, so it is this code's first row: with codes of 2
    // and 3 rows, the second code starts at row 2.
    m_codes.push_back({codes[i], recordCount(), static_cast<int>(rows.size())});
    for (const int row : rows)
      for (int column = 0; column < fieldCount(); ++column) m_values.push_back(query.store().value(row, column));
  }
}

int BatchRows::findField(const QString& name) const {
  for (int i = 0; i < fieldCount(); ++i)
    if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant BatchRows::fieldValue(int index) const {
  if (m_current < 0 || index < 0 || index >= fieldCount()) return QVariant();
  return m_values[static_cast<size_t>(m_current) * m_fields.size() + static_cast<size_t>(index)];
}

void BatchRows::moveTo(int visibleRow) {
  if (visibleRow < 0 || visibleRow >= recordCount()) return;
  m_current = visibleRow;
  m_eof = false;
}

void BatchRows::first() {
  m_current = recordCount() > 0 ? 0 : -1;
  m_eof = m_current < 0;
}

void BatchRows::next() {
  if (m_current + 1 < recordCount())
    ++m_current;
  else
    m_eof = true;
}

}  // namespace guias

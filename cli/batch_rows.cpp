#include "cli/batch_rows.h"

#include "erp/item_query.h"

namespace guias {

BatchRows::BatchRows(ItemQuery& query, const QStringList& codes) : m_name(query.name()) {
  for (int column = 0; column < query.fieldCount(); ++column) m_fields.push_back(query.fieldDef(column));
  for (const QString& code : codes) {
    query.restrictToItemCode(code);
    const int count = query.recordCount();
    if (count == 0) {
      m_missing << code;
      continue;
    }
    m_codes.push_back({code, recordCount(), count});
    for (int row = 0; row < count; ++row)
      for (int column = 0; column < fieldCount(); ++column) m_values.push_back(query.visibleValue(row, column));
  }
  query.clearRestriction();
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

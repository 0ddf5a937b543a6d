/*
 * Serves one row of name and value pairs from the command line through the RowSource interface.
 * Lookups search the columns by name, ignoring letter case. Reads give nothing once next() sets
 * the end flag, until first() or moveTo(0) clears it.
 */
#include "cli/values_row_source.h"

namespace guias {

ValuesRowSource::ValuesRowSource(const QList<QPair<QString, QString>>& values) {
  for (const auto& [name, value] : values) {
    m_fields.push_back({name, QMetaType::QString, static_cast<int>(value.size())});
    m_values.push_back(value);
  }
}

int ValuesRowSource::findField(const QString& name) const {
  for (int i = 0; i < fieldCount(); ++i)
    if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant ValuesRowSource::fieldValue(int index) const {
  if (m_eof || index < 0 || index >= fieldCount()) return QVariant();
  return m_values[index];
}

void ValuesRowSource::moveTo(int visibleRow) {
  if (visibleRow == 0) m_eof = false;
}

}  // namespace guias

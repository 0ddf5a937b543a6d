/*
 * Reads through to the other source only while it is active and has a current row; otherwise it
 * gives an invalid value or an empty list.
 */
#include "app/current_row_source.h"

namespace guias {

QVariant CurrentRowSource::fieldValue(int index) const { return hasRow() ? m_rows.fieldValue(index) : QVariant(); }

QVariantList CurrentRowSource::values() const {
  QVariantList row;
  if (!hasRow()) return row;
  for (int i = 0; i < m_rows.fieldCount(); ++i) row << m_rows.fieldValue(i);
  return row;
}

}  // namespace guias

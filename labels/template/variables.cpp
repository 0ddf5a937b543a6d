/*
 * Keeps name and value pairs in insertion order, matching names case-insensitively.
 */
#include "labels/template/variables.h"

namespace guias {

void Variables::set(const QString& name, const QVariant& value) {
  for (Item& item : m_items)
    if (item.name.compare(name, Qt::CaseInsensitive) == 0) {
      item.value = value;
      return;
    }
  m_items.push_back({name, value});
}

std::optional<QVariant> Variables::find(const QString& name) const {
  for (const Item& item : m_items)
    if (item.name.compare(name, Qt::CaseInsensitive) == 0) return item.value;
  return std::nullopt;
}

}  // namespace guias

/*
 * Holds fill errors in a case-insensitively sorted list without duplicates and joins them into one
 * CR LF-terminated text.
 */
#include "labels/template/error_list.h"

#include <algorithm>

namespace guias {

void ErrorList::add(const QString& text) {
  const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  // Searching with the same order as the sort means only the entry found needs checking for a
  // duplicate.
  const auto at = std::lower_bound(m_items.begin(), m_items.end(), text, less);
  if (at != m_items.end() && at->compare(text, Qt::CaseInsensitive) == 0) return;
  m_items.insert(at, text);
}

QString ErrorList::text() const {
  QString result;
  for (const QString& item : m_items) result += item + QStringLiteral("\r\n");
  return result;
}

}  // namespace guias

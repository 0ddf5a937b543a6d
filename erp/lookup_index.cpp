#include "erp/lookup_index.h"

#include <algorithm>
#include <array>

namespace guias {

namespace {

// The first sixteen code units of a value packed into integers that order
// like the text itself, so most comparisons of the sort touch no string.
struct SortKey {
  std::array<std::uint64_t, 4> prefix{};
  std::uint32_t row = 0;
};

SortKey keyOf(QStringView text, std::uint32_t row) {
  SortKey key;
  key.row = row;
  const qsizetype units = std::min<qsizetype>(text.size(), 16);
  for (qsizetype i = 0; i < units; ++i) key.prefix[i / 4] |= std::uint64_t(text[i].unicode()) << (48 - 16 * (i % 4));
  return key;
}

}  // namespace

LookupIndex::LookupIndex(const RowStore& store, int column) : m_store(store), m_column(column) {
  std::vector<SortKey> keys;
  keys.reserve(store.rowCount());
  for (int row = 0; row < store.rowCount(); ++row)
    if (store.isNull(row, column))
      m_order.push_back(row);  // null sorts first, in query order
    else
      keys.push_back(keyOf(store.text(row, column), row));
  m_firstNonNull = m_order.size();
  // Ties on the packed prefix fall back to the whole text, then to the query
  // order, which makes the result the same as a stable sort by text.
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = store.text(a.row, column).compare(store.text(b.row, column));
    return order != 0 ? order < 0 : a.row < b.row;
  });
  m_order.reserve(store.rowCount());
  for (const SortKey& key : keys) m_order.push_back(key.row);
}

std::optional<int> LookupIndex::findFirst(const QString& text, bool partial) const {
  const auto begin = m_order.begin() + m_firstNonNull;
  const auto found = std::lower_bound(begin, m_order.end(), text, [&](std::uint32_t row, const QString& t) {
    return m_store.text(row, m_column).compare(t) < 0;
  });
  if (found == m_order.end()) return std::nullopt;
  const QStringView value = m_store.text(*found, m_column);
  const bool match = partial ? value.startsWith(text) : value == text;
  if (!match) return std::nullopt;
  return static_cast<int>(*found);
}

std::optional<int> LookupIndex::findFirstIgnoringCase(const QString& text, bool partial) const {
  for (std::size_t i = m_firstNonNull; i < m_order.size(); ++i) {
    const QStringView value = m_store.text(m_order[i], m_column);
    const bool match =
        partial ? value.startsWith(text, Qt::CaseInsensitive) : value.compare(text, Qt::CaseInsensitive) == 0;
    if (match) return static_cast<int>(m_order[i]);
  }
  return std::nullopt;
}

}  // namespace guias

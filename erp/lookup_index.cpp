#include "erp/lookup_index.h"

#include <algorithm>
#include <array>

namespace guias {

namespace {

// The first sixteen code units of a key packed into integers that order
// like the key itself, so most comparisons of the sort touch no string.
struct SortKey {
  std::array<std::uint64_t, 4> prefix{};
  std::uint32_t row = 0;
};

SortKey sortKeyOf(QStringView key, std::uint32_t row) {
  SortKey sortKey;
  sortKey.row = row;
  const qsizetype units = std::min<qsizetype>(key.size(), 16);
  for (qsizetype i = 0; i < units; ++i) sortKey.prefix[i / 4] |= std::uint64_t(key[i].unicode()) << (48 - 16 * (i % 4));
  return sortKey;
}

QStringView withoutTrailingBlanks(QStringView text) {
  qsizetype size = text.size();
  while (size > 0 && text[size - 1] == u' ') --size;
  return text.first(size);
}

// Appends the case-folded Text, a code point at a time (surrogate pairs whole).
void appendFolded(QString& out, QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out.append(QChar::fromUcs4(QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[++i]))));
    } else {
      out.append(c.toCaseFolded());
    }
  }
}

}  // namespace

QString LookupIndex::keyOf(QStringView text) {
  QString key;
  appendFolded(key, withoutTrailingBlanks(text));
  return key;
}

bool LookupIndex::sameKey(QStringView a, QStringView b) {
  return withoutTrailingBlanks(a).compare(withoutTrailingBlanks(b), Qt::CaseInsensitive) == 0;
}

LookupIndex::LookupIndex(const RowStore& store, int column) : m_store(store), m_column(column) {
  appendKeys();
  std::vector<SortKey> keys;
  keys.reserve(store.rowCount());
  for (int row = 0; row < store.rowCount(); ++row)
    if (store.isNull(row, column))
      m_order.push_back(row);  // null sorts first, in query order
    else
      keys.push_back(sortKeyOf(keyAt(row), row));
  m_firstNonNull = m_order.size();
  // Ties on the packed prefix fall back to the whole key, then to the query
  // order, which makes the result the same as a stable sort by key.
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = keyAt(a.row).compare(keyAt(b.row));
    return order != 0 ? order < 0 : a.row < b.row;
  });
  m_order.reserve(store.rowCount());
  for (const SortKey& key : keys) m_order.push_back(key.row);
}

void LookupIndex::appendKeys() {
  m_ends.reserve(m_store.rowCount());
  for (int row = 0; row < m_store.rowCount(); ++row) {
    appendFolded(m_keys, withoutTrailingBlanks(m_store.text(row, m_column)));
    m_ends.push_back(static_cast<std::uint32_t>(m_keys.size()));
  }
  m_keys.squeeze();
}

QStringView LookupIndex::keyAt(std::uint32_t row) const {
  const std::uint32_t begin = row == 0 ? 0 : m_ends[row - 1];
  return QStringView(m_keys).sliced(begin, m_ends[row] - begin);
}

std::optional<int> LookupIndex::findFirst(QStringView key, bool partial) const {
  const auto begin = m_order.begin() + m_firstNonNull;
  const auto found = std::lower_bound(begin, m_order.end(), key,
                                      [&](std::uint32_t row, QStringView k) { return keyAt(row).compare(k) < 0; });
  if (found == m_order.end()) return std::nullopt;
  const QStringView value = keyAt(*found);
  const bool match = partial ? value.startsWith(key) : value == key;
  if (!match) return std::nullopt;
  return static_cast<int>(*found);
}

std::vector<int> LookupIndex::findAll(QStringView key) const {
  const auto begin = m_order.begin() + m_firstNonNull;
  const auto first = std::lower_bound(begin, m_order.end(), key,
                                      [&](std::uint32_t row, QStringView k) { return keyAt(row).compare(k) < 0; });
  const auto last = std::upper_bound(first, m_order.end(), key,
                                     [&](QStringView k, std::uint32_t row) { return k.compare(keyAt(row)) < 0; });
  // Equal keys keep the query's order.
  return std::vector<int>(first, last);
}

}  // namespace guias

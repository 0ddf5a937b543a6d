#include "erp/lookup_index.h"

#include <algorithm>
#include <array>

namespace guias {

namespace {

QStringView withoutTrailingBlanks(QStringView text) {
  qsizetype size = text.size();
  while (size > 0 && text[size - 1] == u' ') --size;
  return text.first(size);
}

// Writes the case-folded Text at Out, a code point at a time (surrogate pairs
// whole), and returns where it ends: never more code units than Text has.
char16_t* foldInto(char16_t* out, QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      *out++ = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;  // the rest of ASCII folds to itself
    } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[++i].unicode()));
      if (QChar::requiresSurrogates(folded)) {
        *out++ = QChar::highSurrogate(folded);
        *out++ = QChar::lowSurrogate(folded);
      } else {
        *out++ = char16_t(folded);
      }
    } else {
      *out++ = QChar(c).toCaseFolded().unicode();
    }
  }
  return out;
}

}  // namespace

// Sixteen code units of a row's key, from some offset on, packed into integers
// that order like those units (missing units count as 0), so most comparisons
// of the sort touch no string.
struct LookupIndex::SortKey {
  static constexpr qsizetype units = 16;
  std::array<std::uint64_t, 4> chunk{};
  std::uint32_t row = 0;
  std::uint32_t length = 0;

  void pack(QStringView key, qsizetype offset) {
    chunk = {};
    const qsizetype count = std::clamp<qsizetype>(key.size() - offset, 0, units);
    for (qsizetype i = 0; i < count; ++i)
      chunk[i / 4] |= std::uint64_t(key[offset + i].unicode()) << (48 - 16 * (i % 4));
  }
};

QString LookupIndex::keyOf(QStringView text) {
  const QStringView trimmed = withoutTrailingBlanks(text);
  QString key(trimmed.size(), Qt::Uninitialized);
  char16_t* begin = reinterpret_cast<char16_t*>(key.data());
  key.truncate(foldInto(begin, trimmed) - begin);
  return key;
}

bool LookupIndex::sameKey(QStringView a, QStringView b) {
  return withoutTrailingBlanks(a).compare(withoutTrailingBlanks(b), Qt::CaseInsensitive) == 0;
}

LookupIndex::LookupIndex(const RowStore& store, int column, std::stop_token stop)
    : m_store(store), m_column(column), m_stop(std::move(stop)) {
  appendKeys();
  checkStop();
  std::vector<SortKey> keys;
  keys.reserve(store.rowCount());
  for (int row = 0; row < store.rowCount(); ++row)
    if (store.isNull(row, column))
      m_order.push_back(row);  // null sorts first, in query order
    else
      keys.push_back({{}, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(keyAt(row).size())});
  m_firstNonNull = m_order.size();
  sortKeys(keys.begin(), keys.end(), 0);
  m_order.reserve(store.rowCount());
  for (const SortKey& key : keys) m_order.push_back(key.row);
}

// Orders [Begin, End), whose keys agree on their first Offset code units, by
// the next sixteen, then each run that still agrees by the sixteen after
// those: each key is read a chunk at a time, once a level, instead of whole
// in every comparison. Keys that agree to their end go shortest first, then
// in query order, which is the order a stable sort by key gives.
void LookupIndex::sortKeys(std::vector<SortKey>::iterator begin, std::vector<SortKey>::iterator end,
                           qsizetype offset) const {
  checkStop();
  for (auto it = begin; it != end; ++it) it->pack(keyAt(it->row), offset);
  std::sort(begin, end, [](const SortKey& a, const SortKey& b) { return a.chunk < b.chunk; });
  for (auto run = begin; run != end;) {
    const auto runEnd = std::find_if(run, end, [&](const SortKey& k) { return k.chunk != run->chunk; });
    if (runEnd - run > 1) {
      const bool anyLonger =
          std::any_of(run, runEnd, [&](const SortKey& k) { return k.length > offset + SortKey::units; });
      if (anyLonger)
        sortKeys(run, runEnd, offset + SortKey::units);
      else
        std::sort(run, runEnd, [](const SortKey& a, const SortKey& b) {
          return a.length != b.length ? a.length < b.length : a.row < b.row;
        });
    }
    run = runEnd;
  }
}

void LookupIndex::checkStop() const {
  if (m_stop.stop_requested()) throw Stopped();
}

void LookupIndex::appendKeys() {
  qsizetype units = 0;
  for (int row = 0; row < m_store.rowCount(); ++row) units += withoutTrailingBlanks(m_store.text(row, m_column)).size();
  m_keys = QString(units, Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(m_keys.data());
  char16_t* end = begin;
  m_ends.reserve(m_store.rowCount());
  for (int row = 0; row < m_store.rowCount(); ++row) {
    if (row % 65536 == 0) checkStop();
    end = foldInto(end, withoutTrailingBlanks(m_store.text(row, m_column)));
    m_ends.push_back(static_cast<std::uint32_t>(end - begin));
  }
  m_keys.truncate(end - begin);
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

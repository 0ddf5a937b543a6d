#include "erp/lookup_index.h"

#include <QHash>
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
    : LookupIndex(store, column, std::move(stop), Following{}) {
  extend(store.rowCount(), false);
}

LookupIndex::LookupIndex(const RowStore& store, int column, std::stop_token stop, Following)
    : m_store(store), m_column(column), m_stop(std::move(stop)) {}

void LookupIndex::extend(int rowCount, bool moreToCome) {
  if (rowCount <= static_cast<int>(m_ends.size())) return;
  appendKeys(rowCount);
  checkStop();
  addRun(rowCount);
  if (moreToCome) mergeRuns();
}

// Sorts the rows after the last run into a run of their own.
void LookupIndex::addRun(int rowCount) {
  const int first = m_runs.empty() ? 0 : m_runs.back().rowEnd;
  std::vector<SortKey> keys;
  keys.reserve(rowCount - first);
  for (int row = first; row < rowCount; ++row)
    if (!m_store.isNull(row, m_column))
      keys.push_back({{}, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(keyAt(row).size())});
  sortKeys(keys.begin(), keys.end(), 0);
  m_order.reserve(std::max(m_order.size() + keys.size(), m_order.capacity()));
  for (const SortKey& key : keys) m_order.push_back(key.row);
  m_runs.push_back({m_order.size(), rowCount});
}

// Once there are more than maxRuns runs, merges the last two while the last
// holds at least as many rows as the one before: past that count runs double
// in size, so a search looks in a few dozen at most however many rows come.
// Below it nothing is merged: merging a million rows costs more than the
// sixteen binary searches a keystroke then makes. The merge is stable and the
// earlier run's rows come first in the query, so equal keys keep its order.
void LookupIndex::mergeRuns() {
  constexpr std::size_t maxRuns = 16;
  while (m_runs.size() > maxRuns) {
    const Run& last = m_runs.back();
    const Run& before = m_runs[m_runs.size() - 2];
    const int beforeStart = m_runs.size() >= 3 ? m_runs[m_runs.size() - 3].rowEnd : 0;
    if (last.rowEnd - before.rowEnd < before.rowEnd - beforeStart) return;
    checkStop();
    const std::size_t start = m_runs.size() >= 3 ? m_runs[m_runs.size() - 3].end : 0;
    std::inplace_merge(m_order.begin() + start, m_order.begin() + before.end, m_order.begin() + last.end,
                       [&](std::uint32_t a, std::uint32_t b) { return keyAt(a).compare(keyAt(b)) < 0; });
    const Run merged = last;
    m_runs.pop_back();
    m_runs.back() = merged;
  }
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

void LookupIndex::appendKeys(int rowCount) {
  const int first = static_cast<int>(m_ends.size());
  std::size_t units = 0;
  for (int row = first; row < rowCount; ++row) units += withoutTrailingBlanks(m_store.text(row, m_column)).size();
  const std::size_t begin = m_keys.size();
  m_keys.resize(begin + units);
  char16_t* end = m_keys.data() + begin;
  m_ends.reserve(rowCount);
  for (int row = first; row < rowCount; ++row) {
    if (row % 65536 == 0) checkStop();
    end = foldInto(end, withoutTrailingBlanks(m_store.text(row, m_column)));
    m_ends.push_back(static_cast<std::uint32_t>(end - m_keys.data()));
  }
  m_keys.resize(end - m_keys.data());
}

QStringView LookupIndex::keyAt(std::uint32_t row) const {
  const std::uint32_t begin = row == 0 ? 0 : m_ends[row - 1];
  return QStringView(m_keys.data() + begin, m_ends[row] - begin);
}

LookupIndex::Order LookupIndex::lowerBound(Order begin, Order end, QStringView key) const {
  return std::lower_bound(begin, end, key, [&](std::uint32_t row, QStringView k) { return keyAt(row).compare(k) < 0; });
}

// The smallest match of every run; on equal keys the earlier run's, whose row comes first.
std::optional<int> LookupIndex::findFirst(QStringView key, bool partial) const {
  std::optional<std::uint32_t> best;
  std::size_t runStart = 0;
  for (const Run& run : m_runs) {
    const Order end = m_order.begin() + run.end;
    const Order found = lowerBound(m_order.begin() + runStart, end, key);
    runStart = run.end;
    if (found == end) continue;
    const QStringView value = keyAt(*found);
    if (!(partial ? value.startsWith(key) : value == key)) continue;
    if (!best || value.compare(keyAt(*best)) < 0) best = *found;
  }
  if (!best) return std::nullopt;
  return static_cast<int>(*best);
}

// Each run's equal keys, run after run: the query's order.
std::vector<int> LookupIndex::findAll(QStringView key) const {
  std::vector<int> rows;
  std::size_t runStart = 0;
  for (const Run& run : m_runs) {
    const Order end = m_order.begin() + run.end;
    const Order first = lowerBound(m_order.begin() + runStart, end, key);
    const Order last = std::upper_bound(first, end, key,
                                        [&](QStringView k, std::uint32_t row) { return k.compare(keyAt(row)) < 0; });
    rows.insert(rows.end(), first, last);
    runStart = run.end;
  }
  return rows;
}

std::vector<std::vector<int>> LookupIndex::scanFor(const RowStore& store, int column, const std::vector<QString>& keys) {
  std::vector<std::vector<int>> rows(keys.size());
  QHash<QStringView, std::vector<std::size_t>> wanted;
  for (std::size_t i = 0; i < keys.size(); ++i) wanted[keys[i]].push_back(i);
  QString key;
  for (int row = 0; row < store.rowCount(); ++row) {
    if (store.isNull(row, column)) continue;
    const QStringView text = withoutTrailingBlanks(store.text(row, column));
    key.resize(text.size());
    char16_t* begin = reinterpret_cast<char16_t*>(key.data());
    const auto found = wanted.constFind(QStringView(begin, foldInto(begin, text)));
    if (found == wanted.cend()) continue;
    for (const std::size_t i : *found) rows[i].push_back(row);
  }
  return rows;
}

}  // namespace guias

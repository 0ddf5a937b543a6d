#include "erp/lookup_index.h"

#include <QHash>
#include <algorithm>
#include <bit>

namespace guias {

namespace {

QStringView withoutTrailingBlanks(QStringView text) {
  qsizetype size = text.size();
  while (size > 0 && text[size - 1] == u' ') --size;
  return text.first(size);
}

char16_t foldedAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

// Writes the case-folded Text at Out, a code point at a time (surrogate pairs
// whole), and returns where it ends: never more code units than Text has.
char16_t* foldInto(char16_t* out, QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      *out++ = foldedAscii(c);  // the rest of ASCII folds to itself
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

void checkStop(const std::stop_token& stop) {
  if (stop.stop_requested()) throw LookupIndex::Stopped();
}

// By content alone: an empty key is begun by every value, and an empty value equals it, null view or not.
bool matches(QStringView value, QStringView key, bool partial) {
  if (partial) return value.size() >= key.size() && value.first(key.size()) == key;
  return value == key;
}

}  // namespace

// A stretch of rows sorted on its own: their keys, and the rows with a value in key order.
struct LookupBlock {
  int rowBegin = 0;
  int rowEnd = 0;
  std::unique_ptr<char16_t[]> keys;  // every row's key, in query order (not zeroed first)
  std::size_t keyUnits = 0;
  std::vector<std::uint32_t> ends;   // where each row's key ends in keys
  std::vector<std::uint32_t> order;  // row numbers with a value (not null), sorted

  QStringView keyAt(std::uint32_t row) const {
    const std::size_t i = row - static_cast<std::uint32_t>(rowBegin);
    const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return QStringView(keys.get() + begin, ends[i] - begin);
  }
  using Order = std::vector<std::uint32_t>::const_iterator;
  Order lowerBound(QStringView key) const {
    return std::lower_bound(order.begin(), order.end(), key,
                            [&](std::uint32_t row, QStringView k) { return keyAt(row).compare(k) < 0; });
  }
};

namespace {

using Block = LookupBlock;

// A row to order, with the next code units of its key (from the depth sorted
// so far) packed into an integer that orders like them (missing units count
// as 0), so that most steps of the sort compare integers, not strings.
struct SortItem {
  std::uint64_t chunk = 0;
  std::uint32_t row = 0;
  std::uint32_t length = 0;
};

// Orders a block's rows by key, then by row: a three-way radix quicksort
// (multikey quicksort) on several code units at a time: eight when every unit
// of the block is below 256 (Latin-1, as most item lists), four otherwise.
// Rows whose keys agree on the units seen so far stay together and move on to
// the next ones, so a shared beginning is read once for each row, however
// many rows share it.
class KeySorter {
 public:
  KeySorter(const LookupBlock& block, const std::stop_token& stop)
      : m_block(block),
        m_stop(stop),
        m_unitBits(
            std::all_of(block.keys.get(), block.keys.get() + block.keyUnits, [](char16_t c) { return c < 0x100; })
                ? 8
                : 16),
        m_unitsPerChunk(64 / m_unitBits) {}

  void sort(SortItem* begin, SortItem* end) {
    pack(begin, end, 0);
    sort(begin, end, 0, badSplitsAllowed(end - begin));
  }

 private:
  static constexpr std::ptrdiff_t fewRows = 16;

  static int badSplitsAllowed(std::ptrdiff_t rows) { return 2 * int(std::bit_width(std::size_t(rows))) + 4; }

  void pack(SortItem* begin, SortItem* end, qsizetype depth) const {
    for (SortItem* it = begin; it != end; ++it) {
      const QStringView key = m_block.keyAt(it->row);
      std::uint64_t chunk = 0;
      for (qsizetype i = depth; i < depth + m_unitsPerChunk; ++i)
        chunk = chunk << m_unitBits | (i < key.size() ? key[i].unicode() : 0u);
      it->chunk = chunk;
    }
  }

  // Keys that agree on their first Depth units.
  void sort(SortItem* begin, SortItem* end, qsizetype depth, int badSplits) {
    while (end - begin > 1) {
      if (end - begin < fewRows || badSplits-- == 0) return sortByComparison(begin, end, depth);
      if (end - begin > 4096) checkStop(m_stop);
      const std::uint64_t pivot = medianChunk(begin, end);
      SortItem* less = begin;
      SortItem* greater = end;
      for (SortItem* it = begin; it < greater;) {
        if (it->chunk < pivot)
          std::swap(*less++, *it++);
        else if (it->chunk > pivot)
          std::swap(*it, *--greater);
        else
          ++it;
      }
      sort(begin, less, depth, badSplits);
      sort(greater, end, depth, badSplits);
      // [less, greater) agrees on the chunk's units too.
      begin = less;
      end = greater;
      const qsizetype next = depth + m_unitsPerChunk;
      if (std::none_of(begin, end, [&](const SortItem& item) { return item.length > next; })) {
        std::sort(begin, end, [](const SortItem& a, const SortItem& b) {
          return a.length != b.length ? a.length < b.length : a.row < b.row;  // shorter first: padding is 0
        });
        return;
      }
      depth = next;
      pack(begin, end, depth);
      badSplits = badSplitsAllowed(end - begin);
    }
  }

  static std::uint64_t medianChunk(const SortItem* begin, const SortItem* end) {
    const std::uint64_t a = begin->chunk, b = begin[(end - begin) / 2].chunk, c = end[-1].chunk;
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
  }

  // A chunk in order implies the keys in order; equal chunks are settled by the keys, then the rows.
  void sortByComparison(SortItem* begin, SortItem* end, qsizetype depth) const {
    std::sort(begin, end, [&](const SortItem& a, const SortItem& b) {
      if (a.chunk != b.chunk) return a.chunk < b.chunk;
      const int order = tail(a, depth).compare(tail(b, depth));
      return order != 0 ? order < 0 : a.row < b.row;
    });
  }
  QStringView tail(const SortItem& item, qsizetype depth) const {
    const QStringView key = m_block.keyAt(item.row);
    return key.sliced(std::min(depth, key.size()));
  }

  const LookupBlock& m_block;
  const std::stop_token& m_stop;
  const int m_unitBits;
  const qsizetype m_unitsPerChunk;
};

// Folds the keys of the block's rows from Store.
void foldKeys(Block& block, const RowStore& store, int column, const std::stop_token& stop) {
  std::size_t units = 0;
  for (int row = block.rowBegin; row < block.rowEnd; ++row)
    units += withoutTrailingBlanks(store.text(row, column)).size();
  block.keys.reset(new char16_t[std::max<std::size_t>(units, 1)]);
  char16_t* end = block.keys.get();
  block.ends.reserve(block.rowEnd - block.rowBegin);
  for (int row = block.rowBegin; row < block.rowEnd; ++row) {
    if (row % 65536 == 0) checkStop(stop);
    end = foldInto(end, withoutTrailingBlanks(store.text(row, column)));
    block.ends.push_back(static_cast<std::uint32_t>(end - block.keys.get()));
  }
  block.keyUnits = end - block.keys.get();
}

void sortRows(Block& block, const RowStore& store, int column, const std::stop_token& stop) {
  std::vector<SortItem> items;
  items.reserve(block.rowEnd - block.rowBegin);
  for (int row = block.rowBegin; row < block.rowEnd; ++row)
    if (!store.isNull(row, column))
      items.push_back({0, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(block.keyAt(row).size())});
  // Often the query orders the rows by this very column already.
  const bool inOrder = std::is_sorted(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
    return block.keyAt(a.row).compare(block.keyAt(b.row)) < 0;
  });
  if (!inOrder) KeySorter(block, stop).sort(items.data(), items.data() + items.size());
  block.order.reserve(items.size());
  for (const SortItem& item : items) block.order.push_back(item.row);
}

// The rows not in a block yet, read from the store: each folded only when its
// first code unit and its length leave it a chance to match.
class RowScan {
 public:
  RowScan(const RowStore& store, int column, QStringView key) : m_store(store), m_column(column), m_key(key) {}

  // False when Row cannot match or cannot come before Best (a match, null
  // when there is none yet), judged from its first code units while they are
  // ASCII, without folding the whole text: most rows are turned away here.
  bool mayBeat(int row, std::optional<QStringView> best) const {
    if (m_store.isNull(row, m_column)) return false;
    const QStringView text = withoutTrailingBlanks(m_store.text(row, m_column));
    if (text.size() < m_key.size()) return false;    // folding never lengthens a text
    const QStringView bound = best ? *best : m_key;  // a match begins with the key
    const qsizetype common = std::min(text.size(), bound.size());
    for (qsizetype i = 0; i < common; ++i) {
      const char16_t c = text[i].unicode();
      if (c >= 0x80) return true;
      const char16_t folded = foldedAscii(c);
      if (folded == bound[i].unicode()) continue;
      return i >= m_key.size() && best && folded < bound[i].unicode();
    }
    // The rest of the text, if any, folds to one code unit at least.
    return !best || text.size() < bound.size();
  }

  // The key of Row when it can match (partial: begins with the key; else equals it).
  std::optional<QStringView> match(int row, bool partial) {
    if (m_store.isNull(row, m_column)) return std::nullopt;
    const QStringView text = withoutTrailingBlanks(m_store.text(row, m_column));
    if (text.size() < m_key.size()) return std::nullopt;  // folding never lengthens a text
    if (!m_key.isEmpty() && text[0].unicode() < 0x80 && foldedAscii(text[0].unicode()) != m_key[0].unicode())
      return std::nullopt;
    m_folded.resize(std::max<std::size_t>(m_folded.size(), text.size()));
    const QStringView value(m_folded.data(), foldInto(m_folded.data(), text));
    if (!matches(value, m_key, partial)) return std::nullopt;
    return value;
  }

 private:
  const RowStore& m_store;
  int m_column;
  QStringView m_key;
  std::vector<char16_t> m_folded;
};

}  // namespace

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
    : LookupIndex(store, column, Following{}) {
  extend(store.rowCount(), std::move(stop));
}

LookupIndex::LookupIndex(const RowStore& store, int column, Following) : m_store(store), m_column(column) {}

LookupIndex::~LookupIndex() = default;

void LookupIndex::extend(int rowCount, std::stop_token stop) {
  const int first = rowsSorted();
  if (rowCount <= first) return;
  auto block = std::make_shared<LookupBlock>();
  block->rowBegin = first;
  block->rowEnd = rowCount;
  foldKeys(*block, m_store, m_column, stop);
  sortRows(*block, m_store, m_column, stop);
  const std::lock_guard lock(m_mutex);
  m_blocks.push_back(std::move(block));
}

int LookupIndex::rowsSorted() const {
  const std::lock_guard lock(m_mutex);
  return m_blocks.empty() ? 0 : m_blocks.back()->rowEnd;
}

LookupIndex::Blocks LookupIndex::blocks() const {
  const std::lock_guard lock(m_mutex);
  return m_blocks;
}

int LookupIndex::rowLimit(int rowCount) const { return rowCount < 0 ? m_store.rowCount() : rowCount; }

// The smallest match of every block, then of the rows after them; on equal
// keys the first found stays, whose row comes first.
std::optional<int> LookupIndex::findFirst(QStringView key, bool partial, int rowCount) const {
  const Blocks sorted = blocks();
  std::optional<int> best;
  QStringView bestKey;
  for (const auto& block : sorted) {
    const LookupBlock::Order found = block->lowerBound(key);
    if (found == block->order.end()) continue;
    const QStringView value = block->keyAt(*found);
    if (!matches(value, key, partial)) continue;
    if (!best || value.compare(bestKey) < 0) {
      best = static_cast<int>(*found);
      bestKey = value;
    }
  }
  RowScan scan(m_store, m_column, key);
  QString scannedBest;
  const int end = rowLimit(rowCount);
  for (int row = sorted.empty() ? 0 : sorted.back()->rowEnd; row < end; ++row) {
    if (!scan.mayBeat(row, best ? std::optional(bestKey) : std::nullopt)) continue;
    const std::optional<QStringView> value = scan.match(row, partial);
    if (!value || (best && value->compare(bestKey) >= 0)) continue;
    best = row;
    scannedBest = value->toString();
    bestKey = scannedBest;
  }
  return best;
}

// Each block's equal keys, block after block, then the rows after them: the query's order.
std::vector<int> LookupIndex::findAll(QStringView key, int rowCount) const {
  const Blocks sorted = blocks();
  std::vector<int> rows;
  for (const auto& block : sorted) {
    const LookupBlock::Order first = block->lowerBound(key);
    const LookupBlock::Order last =
        std::upper_bound(first, block->order.end(), key,
                         [&](QStringView k, std::uint32_t row) { return k.compare(block->keyAt(row)) < 0; });
    rows.insert(rows.end(), first, last);
  }
  RowScan scan(m_store, m_column, key);
  const int end = rowLimit(rowCount);
  for (int row = sorted.empty() ? 0 : sorted.back()->rowEnd; row < end; ++row)
    if (scan.match(row, false)) rows.push_back(row);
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

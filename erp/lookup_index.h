#pragma once

#include "erp/row_store.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace guias {

struct LookupBlock;

// The lookup copy of the item dataset: every row, ordered by one column as the
// company database orders it: letter case ignored (case folding), accents
// significant, trailing blanks ignored; equal values keep the query's order;
// null values are left out, as they match nothing. Each row's key is folded once, when the copy is built.
// In that order the rows that begin with a text are one run, so a prefix
// search is a binary search.
//
// A copy is made of blocks, each a stretch of rows sorted on its own, the
// earlier rows in the earlier block. One thread extends the copy a block at a
// time while others search it: a search looks in each block finished so far
// and reads the rows after them straight from the store, and takes the
// smallest match, the earlier row's on a tie, so it answers as one ordered
// copy of every row would, however far the sorting has come, and never waits for it.
class LookupIndex {
 public:
  // Thrown by the constructor and extend once Stop is requested.
  struct Stopped {};

  // The copy of every row of Store, in one block.
  LookupIndex(const RowStore& store, int column, std::stop_token stop = {});
  // An empty copy, for extend.
  struct Following {};
  LookupIndex(const RowStore& store, int column, Following);
  ~LookupIndex();
  LookupIndex(const LookupIndex&) = delete;
  LookupIndex& operator=(const LookupIndex&) = delete;

  // Sorts the rows from rowsSorted() up to RowCount (rows of Store that no
  // other thread writes any more) into a block, and adds it for the searches
  // that come after. One thread at a time.
  void extend(int rowCount, std::stop_token stop = {});
  // The rows below this one are in the blocks.
  int rowsSorted() const;

  // The comparison key of a text: trailing blanks dropped, case folded.
  static QString keyOf(QStringView text);
  // Whether two texts are equal under those rules.
  static bool sameKey(QStringView a, QStringView b);
  // The rows of each of Keys (keyOf results) in Column, in query order, by
  // reading every row once: what findAll gives for a few keys without
  // ordering the whole column first.
  static std::vector<std::vector<int>> scanFor(const RowStore& store, int column, const std::vector<QString>& keys);

  int column() const { return m_column; }
  // The row (in query order) with the smallest value whose key begins with
  // Key (a keyOf result), or equals it when Partial is false, among the first
  // RowCount rows (all rows of Store when -1; the rows past rowsSorted() are
  // read from Store, so on the loading thread or once all are in). Null values match nothing.
  std::optional<int> findFirst(QStringView key, bool partial, int rowCount = -1) const;
  // Every row whose key equals Key (a keyOf result), in query order; rows as in findFirst.
  std::vector<int> findAll(QStringView key, int rowCount = -1) const;

 private:
  using Blocks = std::vector<std::shared_ptr<const LookupBlock>>;
  Blocks blocks() const;
  int rowLimit(int rowCount) const;

  const RowStore& m_store;
  int m_column;
  mutable std::mutex m_mutex;
  Blocks m_blocks;  // guarded by m_mutex; a block never changes once added
};

}  // namespace guias

#pragma once

#include "erp/row_store.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

namespace guias {

// The lookup copy of the item dataset: every row, ordered by one column as the
// company database orders it: letter case ignored (case folding), accents
// significant, trailing blanks ignored; equal values keep the query's order;
// null values are left out, as they match nothing. Each row's key is folded once, when the copy is built.
// In that order the rows that begin with a text are one run, so a prefix
// search is a binary search.
//
// A copy can also follow the rows as they are loaded (extend): each stretch
// of rows is sorted on its own (stretches of like size are merged once there
// are many), and a search looks in each sorted stretch and takes the smallest
// match, the earlier stretch's on a tie, so it answers as one ordered copy would.
class LookupIndex {
 public:
  // Thrown by the constructor and extend once Stop is requested.
  struct Stopped {};

  // The copy of every row of Store.
  LookupIndex(const RowStore& store, int column, std::stop_token stop = {});
  // An empty copy, for extend.
  struct Following {};
  LookupIndex(const RowStore& store, int column, std::stop_token stop, Following);

  // Takes in the rows up to RowCount (rows of Store that no other thread
  // writes any more). MoreToCome: rows follow, and merging stretches now
  // saves searching very many later; none is merged for the last rows, whose
  // search must be ready at once.
  void extend(int rowCount, bool moreToCome);

  // The comparison key of a text: trailing blanks dropped, case folded.
  static QString keyOf(QStringView text);
  // Whether two texts are equal under those rules.
  static bool sameKey(QStringView a, QStringView b);
  // The rows of each of Keys (keyOf results) among the first RowCount rows
  // of Store in Column, in query order, by reading every row once: what
  // findAll gives for a few keys without ordering the whole column first.
  static std::vector<std::vector<int>> scanFor(const RowStore& store, int column, const std::vector<QString>& keys);

  int column() const { return m_column; }
  // The row (in query order) with the smallest value whose key begins with
  // Key (a keyOf result), or equals it when Partial is false. Null values match nothing.
  std::optional<int> findFirst(QStringView key, bool partial) const;
  // Every row whose key equals Key (a keyOf result), in query order.
  std::vector<int> findAll(QStringView key) const;

 private:
  struct SortKey;
  using Order = std::vector<std::uint32_t>::const_iterator;
  void appendKeys(int rowCount);
  void addRun(int rowCount);
  void mergeRuns();
  void checkStop() const;
  void sortKeys(std::vector<SortKey>::iterator begin, std::vector<SortKey>::iterator end, qsizetype offset) const;
  QStringView keyAt(std::uint32_t row) const;
  Order lowerBound(Order begin, Order end, QStringView key) const;

  // A stretch of m_order sorted on its own; its rows are all before the next one's.
  struct Run {
    std::size_t end = 0;  // in m_order
    int rowEnd = 0;       // the rows it holds are below this one
  };

  const RowStore& m_store;
  int m_column;
  std::stop_token m_stop;
  std::vector<char16_t> m_keys;        // every row's key, in query order
  std::vector<std::uint32_t> m_ends;   // where each row's key ends in m_keys
  std::vector<std::uint32_t> m_order;  // row numbers with a value (not null), sorted run by run
  std::vector<Run> m_runs;
};

}  // namespace guias

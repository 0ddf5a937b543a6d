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
// significant, trailing blanks ignored; null sorts first; equal values keep
// the query's order. Each row's key is folded once, when the copy is built.
// In that order the rows that begin with a text are one run, so a prefix
// search is a binary search.
class LookupIndex {
 public:
  // Thrown by the constructor once Stop is requested.
  struct Stopped {};

  LookupIndex(const RowStore& store, int column, std::stop_token stop = {});

  // The comparison key of a text: trailing blanks dropped, case folded.
  static QString keyOf(QStringView text);
  // Whether two texts are equal under those rules.
  static bool sameKey(QStringView a, QStringView b);

  int column() const { return m_column; }
  // The row (in query order) with the smallest value whose key begins with
  // Key (a keyOf result), or equals it when Partial is false. Null values match nothing.
  std::optional<int> findFirst(QStringView key, bool partial) const;
  // Every row whose key equals Key (a keyOf result), in query order.
  std::vector<int> findAll(QStringView key) const;

 private:
  struct SortKey;
  void appendKeys();
  void checkStop() const;
  void sortKeys(std::vector<SortKey>::iterator begin, std::vector<SortKey>::iterator end, qsizetype offset) const;
  QStringView keyAt(std::uint32_t row) const;

  const RowStore& m_store;
  int m_column;
  std::stop_token m_stop;
  QString m_keys;                      // every row's key, in query order
  std::vector<std::uint32_t> m_ends;   // where each row's key ends in m_keys
  std::vector<std::uint32_t> m_order;  // row numbers, sorted
  std::size_t m_firstNonNull = 0;
};

}  // namespace guias

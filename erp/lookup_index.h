#pragma once

#include "erp/row_store.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace guias {

// The lookup copy of the item dataset: every row, ordered by one column.
// Order is by UTF-16 code unit; null sorts first; equal values keep the
// query's order. In that order the rows that begin with a text are one run,
// so a prefix search is a binary search.
class LookupIndex {
 public:
  LookupIndex(const RowStore& store, int column);

  int column() const { return m_column; }
  // The row (in query order) with the smallest value that begins with Text,
  // or equals it when Partial is false. Null values match nothing.
  std::optional<int> findFirst(const QString& text, bool partial) const;
  // The same, comparing letters without regard to case; a linear scan in this order.
  std::optional<int> findFirstIgnoringCase(const QString& text, bool partial) const;

 private:
  const RowStore& m_store;
  int m_column;
  std::vector<std::uint32_t> m_order;  // row numbers, sorted
  std::size_t m_firstNonNull = 0;
};

}  // namespace guias

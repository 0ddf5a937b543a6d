#pragma once

#include "erp/row_store.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The lookup copy of the item dataset: every row, ordered by one column.
// Order is by UTF-16 code unit; null sorts first; equal values keep the
// query's order. In that order the rows that begin with a text are one run,
// so a prefix search is a binary search.
class TLookupIndex {
public:
  TLookupIndex(const TRowStore& Store, int Column);

  int Column() const { return FColumn; }
  // The row (in query order) with the smallest value that begins with Text,
  // or equals it when Partial is false. Null values match nothing.
  std::optional<int> FindFirst(const QString& Text, bool Partial) const;
  // The same, comparing letters without regard to case; a linear scan in this order.
  std::optional<int> FindFirstIgnoringCase(const QString& Text, bool Partial) const;

private:
  const TRowStore& FStore;
  int FColumn;
  std::vector<std::uint32_t> FOrder;  // row numbers, sorted
  std::size_t FFirstNonNull = 0;
};

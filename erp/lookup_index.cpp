#include "erp/lookup_index.h"

#include <algorithm>
#include <numeric>

TLookupIndex::TLookupIndex(const TRowStore& Store, int Column) : FStore(Store), FColumn(Column) {
  FOrder.resize(Store.RowCount());
  std::iota(FOrder.begin(), FOrder.end(), 0u);
  std::stable_sort(FOrder.begin(), FOrder.end(), [&](std::uint32_t A, std::uint32_t B) {
    const bool NullA = Store.IsNull(A, Column), NullB = Store.IsNull(B, Column);
    if (NullA || NullB) return NullA && !NullB;
    return Store.Text(A, Column).compare(Store.Text(B, Column)) < 0;
  });
  FFirstNonNull = std::find_if(FOrder.begin(), FOrder.end(),
                               [&](std::uint32_t R) { return !Store.IsNull(R, Column); }) -
                  FOrder.begin();
}

std::optional<int> TLookupIndex::FindFirst(const QString& Text, bool Partial) const {
  const auto Begin = FOrder.begin() + FFirstNonNull;
  const auto Found = std::lower_bound(Begin, FOrder.end(), Text, [&](std::uint32_t Row, const QString& T) {
    return FStore.Text(Row, FColumn).compare(T) < 0;
  });
  if (Found == FOrder.end()) return std::nullopt;
  const QStringView Value = FStore.Text(*Found, FColumn);
  const bool Match = Partial ? Value.startsWith(Text) : Value == Text;
  if (!Match) return std::nullopt;
  return static_cast<int>(*Found);
}

std::optional<int> TLookupIndex::FindFirstIgnoringCase(const QString& Text, bool Partial) const {
  for (std::size_t I = FFirstNonNull; I < FOrder.size(); ++I) {
    const QStringView Value = FStore.Text(FOrder[I], FColumn);
    const bool Match = Partial ? Value.startsWith(Text, Qt::CaseInsensitive)
                               : Value.compare(Text, Qt::CaseInsensitive) == 0;
    if (Match) return static_cast<int>(FOrder[I]);
  }
  return std::nullopt;
}

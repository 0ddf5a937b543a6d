#include "erp/lookup_index.h"

#include <algorithm>
#include <array>

namespace {

// The first sixteen code units of a value packed into integers that order
// like the text itself, so most comparisons of the sort touch no string.
struct TSortKey {
  std::array<std::uint64_t, 4> Prefix{};
  std::uint32_t Row = 0;
};

TSortKey KeyOf(QStringView Text, std::uint32_t Row) {
  TSortKey Key;
  Key.Row = Row;
  const qsizetype Units = std::min<qsizetype>(Text.size(), 16);
  for (qsizetype I = 0; I < Units; ++I)
    Key.Prefix[I / 4] |= std::uint64_t(Text[I].unicode()) << (48 - 16 * (I % 4));
  return Key;
}

}  // namespace

TLookupIndex::TLookupIndex(const TRowStore& Store, int Column) : FStore(Store), FColumn(Column) {
  std::vector<TSortKey> Keys;
  Keys.reserve(Store.RowCount());
  for (int Row = 0; Row < Store.RowCount(); ++Row)
    if (Store.IsNull(Row, Column)) FOrder.push_back(Row);  // null sorts first, in query order
    else Keys.push_back(KeyOf(Store.Text(Row, Column), Row));
  FFirstNonNull = FOrder.size();
  // Ties on the packed prefix fall back to the whole text, then to the query
  // order, which makes the result the same as a stable sort by text.
  std::sort(Keys.begin(), Keys.end(), [&](const TSortKey& A, const TSortKey& B) {
    if (A.Prefix != B.Prefix) return A.Prefix < B.Prefix;
    const int Order = Store.Text(A.Row, Column).compare(Store.Text(B.Row, Column));
    return Order != 0 ? Order < 0 : A.Row < B.Row;
  });
  FOrder.reserve(Store.RowCount());
  for (const TSortKey& Key : Keys) FOrder.push_back(Key.Row);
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

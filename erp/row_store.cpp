#include "erp/row_store.h"

#include "erp/database_error.h"

#include <limits>

void TRowStore::SetFields(std::vector<TFieldDef> Fields) {
  FFields = std::move(Fields);
  FColumns.assign(FFields.size(), TColumn{});
  FRowCount = 0;
}

int TRowStore::FindField(const QString& Name) const {
  for (int I = 0; I < FieldCount(); ++I)
    if (FFields[I].Name.compare(Name, Qt::CaseInsensitive) == 0) return I;
  return -1;
}

void TRowStore::Reserve(int Rows) {
  for (TColumn& C : FColumns) {
    C.Ends.reserve(Rows);
    C.Nulls.reserve(Rows);
  }
}

void TRowStore::AppendRow(const std::vector<QVariant>& Cells) {
  for (std::size_t I = 0; I < FColumns.size(); ++I) {
    TColumn& C = FColumns[I];
    const bool Null = I >= Cells.size() || Cells[I].isNull();
    if (!Null) {
      const QString Text = Cells[I].toString();
      if (C.Chars.size() + Text.size() > std::numeric_limits<std::uint32_t>::max())
        throw EDatabaseError(QStringLiteral("The item list is too large to hold in memory"));
      C.Chars.insert(C.Chars.end(), Text.utf16(), Text.utf16() + Text.size());
    }
    C.Ends.push_back(static_cast<std::uint32_t>(C.Chars.size()));
    C.Nulls.push_back(Null);
  }
  ++FRowCount;
}

bool TRowStore::IsNull(int Row, int Column) const { return FColumns[Column].Nulls[Row]; }

QStringView TRowStore::Text(int Row, int Column) const {
  const TColumn& C = FColumns[Column];
  const std::uint32_t Begin = Row == 0 ? 0 : C.Ends[Row - 1];
  return QStringView(C.Chars.data() + Begin, C.Ends[Row] - Begin);
}

QVariant TRowStore::Value(int Row, int Column) const {
  if (IsNull(Row, Column)) return QVariant();
  return Text(Row, Column).toString();
}

std::size_t TRowStore::MemoryBytes() const {
  std::size_t Bytes = 0;
  for (const TColumn& C : FColumns)
    Bytes += C.Chars.capacity() * sizeof(char16_t) + C.Ends.capacity() * sizeof(std::uint32_t) +
             C.Nulls.capacity() / 8;
  return Bytes;
}

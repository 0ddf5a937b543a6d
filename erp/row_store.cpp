#include "erp/row_store.h"

#include "erp/database_error.h"

#include <algorithm>
#include <limits>

void TRowStore::SetFields(std::vector<TFieldDef> Fields) {
  FFields = std::move(Fields);
  FColumns.clear();
  FColumns.resize(FFields.size());
  FRowCount = 0;
}

int TRowStore::FindField(const QString& Name) const {
  for (int I = 0; I < FieldCount(); ++I)
    if (FFields[I].Name.compare(Name, Qt::CaseInsensitive) == 0) return I;
  return -1;
}

std::uint32_t TRowStore::Place(TColumn& C, QStringView Text) {
  const std::uint64_t Length = Text.size();
  if (Length == 0) return C.Used;  // nothing to copy, and the column may have no block yet
  const std::uint64_t Room = C.Slots.size() * std::uint64_t(BlockUnits) - C.Used;
  if (Length > Room) {
    const std::uint64_t Blocks = std::max<std::uint64_t>(1, (Length + BlockUnits - 1) / BlockUnits);
    const std::uint64_t Begin = C.Slots.size() * std::uint64_t(BlockUnits);
    if (Begin + Blocks * BlockUnits > std::numeric_limits<std::uint32_t>::max())
      throw EDatabaseError(QStringLiteral("The item list is too large to hold in memory"));
    C.Storage.push_back(std::make_unique_for_overwrite<char16_t[]>(Blocks * BlockUnits));
    for (std::uint64_t I = 0; I < Blocks; ++I) C.Slots.push_back(C.Storage.back().get() + I * BlockUnits);
    C.Used = static_cast<std::uint32_t>(Begin);
  }
  const std::uint32_t Begin = C.Used;
  std::copy(Text.utf16(), Text.utf16() + Length, C.Slots[Begin / BlockUnits] + Begin % BlockUnits);
  C.Used += static_cast<std::uint32_t>(Length);
  return Begin;
}

void TRowStore::AppendCell(int Column, const QVariant& Value) {
  TColumn& C = FColumns[Column];
  if (Value.isNull()) {
    C.Cells.push_back({0, NullLength});
    return;
  }
  // Text cells are read in place; other types are converted once.
  const bool IsText = Value.typeId() == QMetaType::QString;
  const QString Converted = IsText ? QString() : Value.toString();
  const QString& Text = IsText ? *static_cast<const QString*>(Value.constData()) : Converted;
  C.Cells.push_back({Place(C, Text), static_cast<std::uint32_t>(Text.size())});
}

bool TRowStore::IsNull(int Row, int Column) const { return FColumns[Column].Cells[Row].Length == NullLength; }

QStringView TRowStore::Text(int Row, int Column) const {
  const TColumn& C = FColumns[Column];
  const TCell Cell = C.Cells[Row];
  if (Cell.Length == NullLength || Cell.Length == 0) return {};
  return QStringView(C.Slots[Cell.Begin / BlockUnits] + Cell.Begin % BlockUnits, Cell.Length);
}

QVariant TRowStore::Value(int Row, int Column) const {
  if (IsNull(Row, Column)) return QVariant();
  return Text(Row, Column).toString();
}

std::size_t TRowStore::MemoryBytes() const {
  std::size_t Bytes = 0;
  for (const TColumn& C : FColumns)
    Bytes += C.Slots.size() * std::size_t(BlockUnits) * sizeof(char16_t) + C.Cells.capacity() * sizeof(TCell);
  return Bytes;
}

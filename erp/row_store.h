#pragma once

#include "erp/row_source.h"

#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

// The rows of a query held in memory, column by column: each column keeps its
// text in large UTF-16 blocks and eight bytes per cell, so a million items
// fit in a few hundred bytes each instead of one heap string per cell, and
// loading never copies what it has already stored. Cells are text or null.
class TRowStore {
public:
  void SetFields(std::vector<TFieldDef> Fields);
  const std::vector<TFieldDef>& Fields() const { return FFields; }
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  int FindField(const QString& Name) const;  // ignoring case; -1 when absent

  // Appends a row cell by cell: every column once, in order, then EndRow.
  // A null QVariant is a null cell.
  void AppendCell(int Column, const QVariant& Value);
  void EndRow() { ++FRowCount; }
  int RowCount() const { return FRowCount; }

  bool IsNull(int Row, int Column) const;
  // A view into the store, valid as long as the store; empty for null.
  QStringView Text(int Row, int Column) const;
  QVariant Value(int Row, int Column) const;  // QString, or null
  std::size_t MemoryBytes() const;

private:
  struct TCell {
    std::uint32_t Begin = 0;   // position in the column's text space
    std::uint32_t Length = 0;  // NullLength for a null cell
  };
  // A column's text space is cut into blocks of BlockUnits; a cell's text never
  // crosses a block boundary, and a text longer than a block gets a run of
  // block slots of its own.
  struct TColumn {
    std::vector<std::unique_ptr<char16_t[]>> Storage;
    std::vector<char16_t*> Slots;  // the start of every block
    std::uint32_t Used = 0;         // next free position in the text space
    std::vector<TCell> Cells;
  };
  static constexpr std::uint32_t BlockUnits = 1u << 20;
  static constexpr std::uint32_t NullLength = UINT32_MAX;

  static std::uint32_t Place(TColumn& Column, QStringView Text);

  std::vector<TFieldDef> FFields;
  std::vector<TColumn> FColumns;
  int FRowCount = 0;
};

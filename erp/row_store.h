#pragma once

#include "erp/row_source.h"

#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <vector>

// The rows of a query held in memory, one packed UTF-16 buffer per column:
// a million items fit in a few hundred bytes each instead of one heap string
// per cell. Cells are text or null.
class TRowStore {
public:
  void SetFields(std::vector<TFieldDef> Fields);
  const std::vector<TFieldDef>& Fields() const { return FFields; }
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  int FindField(const QString& Name) const;  // ignoring case; -1 when absent

  // Appends one row; Cells holds one value per field, a null QVariant for null.
  void AppendRow(const std::vector<QVariant>& Cells);
  void Reserve(int Rows);
  int RowCount() const { return FRowCount; }

  bool IsNull(int Row, int Column) const;
  // A view into the store, valid until the next AppendRow; empty for null.
  QStringView Text(int Row, int Column) const;
  QVariant Value(int Row, int Column) const;  // QString, or null
  std::size_t MemoryBytes() const;

private:
  struct TColumn {
    std::vector<char16_t> Chars;
    std::vector<std::uint32_t> Ends;  // end offset of each row's text in Chars
    std::vector<bool> Nulls;
  };
  std::vector<TFieldDef> FFields;
  std::vector<TColumn> FColumns;
  int FRowCount = 0;
};

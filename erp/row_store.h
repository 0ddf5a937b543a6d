#pragma once

#include "rows/row_source.h"

#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace guias {

// The rows of a query held in memory, column by column: each column keeps its
// text in large UTF-16 blocks and eight bytes per cell, so a million items
// fit in a few hundred bytes each instead of one heap string per cell, and
// loading never copies what it has already stored. Cells are text or null.
class RowStore {
 public:
  void setFields(std::vector<FieldDef> fields);
  const std::vector<FieldDef>& fields() const { return m_fields; }
  int fieldCount() const { return static_cast<int>(m_fields.size()); }
  int findField(const QString& name) const;  // ignoring case; -1 when absent

  // Appends a row cell by cell: every column once, in order, then endRow.
  // A null QVariant is a null cell.
  void appendCell(int column, const QVariant& value);
  void endRow() { ++m_rowCount; }
  int rowCount() const { return m_rowCount; }

  bool isNull(int row, int column) const;
  // A view into the store, valid as long as the store; empty for null.
  QStringView text(int row, int column) const;
  QVariant value(int row, int column) const;  // QString, or null
  std::size_t memoryBytes() const;

 private:
  struct Cell {
    std::uint32_t begin = 0;   // position in the column's text space
    std::uint32_t length = 0;  // m_nullLength for a null cell
  };
  // A column's text space is cut into blocks of m_blockUnits; a cell's text never
  // crosses a block boundary, and a text longer than a block gets a run of
  // block slots of its own.
  // A column's cells, in chunks that never move once allocated: appending
  // copies no cell already stored, however many rows come (no driver says
  // beforehand how many a query yields).
  struct LargeFree {
    void operator()(void* memory) const;
  };
  struct Cells {
    std::vector<std::unique_ptr<Cell[], LargeFree>> chunks;
    std::size_t size = 0;
    void push_back(Cell cell);
    const Cell& operator[](std::size_t index) const { return chunks[index / m_chunkCells][index % m_chunkCells]; }
    std::size_t capacity() const { return chunks.size() * m_chunkCells; }
  };
  struct Column {
    std::vector<std::unique_ptr<char16_t[], LargeFree>> storage;
    std::vector<char16_t*> slotCount;  // the start of every block
    std::uint32_t used = 0;            // next free position in the text space
    Cells cells;
  };
  static constexpr std::uint32_t m_blockUnits = 1u << 20;
  static constexpr std::size_t m_chunkCells = 1u << 18;  // 2 MB, as a text block
  static constexpr std::uint32_t m_nullLength = UINT32_MAX;

  static std::uint32_t place(Column& column, QStringView text);

  std::vector<FieldDef> m_fields;
  std::vector<Column> m_columns;
  int m_rowCount = 0;
};

}  // namespace guias

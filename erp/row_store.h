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
//
// One thread appends; others may read the rows appended before they were told
// of them (through a mutex or another release), while appending goes on:
// nothing a reader can reach moves or changes once written.
class RowStore {
 public:
  void setFields(std::vector<FieldDef> fields);
  const std::vector<FieldDef>& fields() const { return m_fields; }
  int fieldCount() const { return static_cast<int>(m_fields.size()); }
  int findField(const QString& name) const;  // ignoring case; -1 when absent

  // Appends a row cell by cell: every column once, in order, then endRow.
  // A null QVariant is a null cell.
  void appendCell(int column, const QVariant& value);
  void appendText(int column, QStringView text);
  // UTF-8 decoded straight into the column; false, with nothing appended,
  // when Utf8 is not well-formed (the caller then decodes it its own way).
  bool appendUtf8(int column, const char* utf8, qsizetype bytes);
  void appendNull(int column);
  void endRow() { ++m_rowCount; }
  int rowCount() const { return m_rowCount; }

  bool isNull(int row, int column) const;
  // A view into the store, valid as long as the store; empty for null.
  QStringView text(int row, int column) const;
  QVariant value(int row, int column) const;  // QString, or null
  // What the text blocks and cell chunks take, counted as they are allocated.
  std::size_t memoryBytes() const { return m_bytes; }

 private:
  struct Cell {
    std::uint32_t begin = 0;   // position in the column's text space
    std::uint32_t length = 0;  // m_nullLength for a null cell
  };
  struct LargeFree {
    void operator()(void* memory) const;
  };
  // A column's text space is cut into blocks of m_blockUnits; a cell's text never
  // crosses a block boundary, and a text longer than a block gets a run of
  // block slots of its own. Its cells are in chunks of m_chunkCells.
  // Blocks and chunks never move once allocated, and their tables have room
  // for the whole text space and every row from the start, so appending
  // copies nothing already stored (no driver says beforehand how many rows a
  // query yields) and readers never meet a table that is being moved.
  struct Column {
    std::vector<std::unique_ptr<char16_t[], LargeFree>> storage;  // the appending thread's alone
    std::unique_ptr<char16_t*[]> blocks;                           // the start of every block slot
    std::uint32_t blockCount = 0;
    std::uint32_t used = 0;  // next free position in the text space
    std::unique_ptr<std::unique_ptr<Cell[], LargeFree>[]> chunks;
    std::size_t cellCount = 0;
  };
  static constexpr std::uint32_t m_blockUnits = 1u << 20;
  static constexpr std::size_t m_maxBlocks = (std::uint64_t(1) << 32) / m_blockUnits;
  static constexpr std::size_t m_chunkCells = 1u << 18;  // 2 MB, as a text block
  static constexpr std::size_t m_maxChunks = (std::size_t(INT32_MAX) + m_chunkCells) / m_chunkCells;
  static constexpr std::uint32_t m_nullLength = UINT32_MAX;

  // Room for Units more code units in one block; returns where they go.
  char16_t* reserve(Column& column, std::uint64_t units);
  void pushCell(Column& column, Cell cell);
  const Cell& cell(int row, int column) const;

  std::vector<FieldDef> m_fields;
  std::vector<Column> m_columns;
  int m_rowCount = 0;
  std::size_t m_bytes = 0;
};

// Inline: searches read them for every row.
inline const RowStore::Cell& RowStore::cell(int row, int column) const {
  const Column& c = m_columns[column];
  return c.chunks[std::size_t(row) / m_chunkCells][std::size_t(row) % m_chunkCells];
}

inline bool RowStore::isNull(int row, int column) const { return cell(row, column).length == m_nullLength; }

inline QStringView RowStore::text(int row, int column) const {
  const Cell cell = this->cell(row, column);
  if (cell.length == m_nullLength || cell.length == 0) return {};
  const Column& c = m_columns[column];
  return QStringView(c.blocks[cell.begin / m_blockUnits] + cell.begin % m_blockUnits, cell.length);
}

}  // namespace guias

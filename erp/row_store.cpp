#include "erp/row_store.h"

#include "erp/database_error.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace guias {

namespace {

// Text blocks and cell chunks are 2 MB, the size of a large page: where the
// system offers such pages on request, each takes one page fault when first
// written instead of 512, which was a sixth of the loading time.
template <typename T>
T* allocateLarge(std::size_t count) {
  const std::size_t bytes = count * sizeof(T);
#ifdef __linux__
  constexpr std::size_t largePage = std::size_t(2) << 20;
  void* memory = std::aligned_alloc(largePage, bytes);
  if (!memory) throw std::bad_alloc();
  madvise(memory, bytes, MADV_HUGEPAGE);
#else
  void* memory = std::malloc(bytes);
  if (!memory) throw std::bad_alloc();
#endif
  return static_cast<T*>(memory);
}

}  // namespace

void RowStore::LargeFree::operator()(void* memory) const { std::free(memory); }

void RowStore::setFields(std::vector<FieldDef> fields) {
  m_fields = std::move(fields);
  m_columns.clear();
  m_columns.resize(m_fields.size());
  m_rowCount = 0;
}

int RowStore::findField(const QString& name) const {
  for (int i = 0; i < fieldCount(); ++i)
    if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

std::uint32_t RowStore::place(Column& c, QStringView text) {
  const std::uint64_t length = text.size();
  if (length == 0) return c.used;  // nothing to copy, and the column may have no block yet
  const std::uint64_t room = c.slotCount.size() * std::uint64_t(m_blockUnits) - c.used;
  if (length > room) {
    const std::uint64_t blocks = std::max<std::uint64_t>(1, (length + m_blockUnits - 1) / m_blockUnits);
    const std::uint64_t begin = c.slotCount.size() * std::uint64_t(m_blockUnits);
    if (begin + blocks * m_blockUnits > std::numeric_limits<std::uint32_t>::max())
      throw DatabaseError(QStringLiteral("The item list is too large to hold in memory"));
    c.storage.emplace_back(allocateLarge<char16_t>(blocks * m_blockUnits));
    for (std::uint64_t i = 0; i < blocks; ++i) c.slotCount.push_back(c.storage.back().get() + i * m_blockUnits);
    c.used = static_cast<std::uint32_t>(begin);
  }
  const std::uint32_t begin = c.used;
  std::copy(text.utf16(), text.utf16() + length, c.slotCount[begin / m_blockUnits] + begin % m_blockUnits);
  c.used += static_cast<std::uint32_t>(length);
  return begin;
}

void RowStore::Cells::push_back(Cell cell) {
  if (size == capacity()) chunks.emplace_back(allocateLarge<Cell>(m_chunkCells));
  chunks.back()[size % m_chunkCells] = cell;
  ++size;
}

void RowStore::appendCell(int column, const QVariant& value) {
  Column& c = m_columns[column];
  if (value.isNull()) {
    c.cells.push_back({0, m_nullLength});
    return;
  }
  // Text cells are read in place; other types are converted once.
  const bool isText = value.typeId() == QMetaType::QString;
  const QString converted = isText ? QString() : value.toString();
  const QString& text = isText ? *static_cast<const QString*>(value.constData()) : converted;
  c.cells.push_back({place(c, text), static_cast<std::uint32_t>(text.size())});
}

bool RowStore::isNull(int row, int column) const { return m_columns[column].cells[row].length == m_nullLength; }

QStringView RowStore::text(int row, int column) const {
  const Column& c = m_columns[column];
  const Cell cell = c.cells[row];
  if (cell.length == m_nullLength || cell.length == 0) return {};
  return QStringView(c.slotCount[cell.begin / m_blockUnits] + cell.begin % m_blockUnits, cell.length);
}

QVariant RowStore::value(int row, int column) const {
  if (isNull(row, column)) return QVariant();
  return text(row, column).toString();
}

std::size_t RowStore::memoryBytes() const {
  std::size_t bytes = 0;
  for (const Column& c : m_columns)
    bytes += c.slotCount.size() * std::size_t(m_blockUnits) * sizeof(char16_t) + c.cells.capacity() * sizeof(Cell);
  return bytes;
}

}  // namespace guias

#include "erp/row_store.h"

#include "erp/database_error.h"

#include <QStringDecoder>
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
  for (Column& c : m_columns) {
    c.blocks = std::make_unique<char16_t*[]>(m_maxBlocks);
    c.chunks = std::make_unique<std::unique_ptr<Cell[], LargeFree>[]>(m_maxChunks);
  }
  m_rowCount = 0;
  m_bytes = 0;
}

int RowStore::findField(const QString& name) const {
  for (int i = 0; i < fieldCount(); ++i)
    if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

char16_t* RowStore::reserve(Column& c, std::uint64_t units) {
  const std::uint64_t room = std::uint64_t(c.blockCount) * m_blockUnits - c.used;
  if (units > room) {
    const std::uint64_t blocks = std::max<std::uint64_t>(1, (units + m_blockUnits - 1) / m_blockUnits);
    if (c.blockCount + blocks > m_maxBlocks)
      throw DatabaseError(QStringLiteral("The item list is too large to hold in memory"));
    c.storage.emplace_back(allocateLarge<char16_t>(blocks * m_blockUnits));
    m_bytes += blocks * m_blockUnits * sizeof(char16_t);
    for (std::uint64_t i = 0; i < blocks; ++i) c.blocks[c.blockCount + i] = c.storage.back().get() + i * m_blockUnits;
    c.used = c.blockCount * m_blockUnits;
    c.blockCount += static_cast<std::uint32_t>(blocks);
  }
  return c.blocks[c.used / m_blockUnits] + c.used % m_blockUnits;
}

void RowStore::pushCell(Column& c, Cell cell) {
  const std::size_t chunk = c.cellCount / m_chunkCells;
  if (c.cellCount % m_chunkCells == 0) {
    if (chunk >= m_maxChunks) throw DatabaseError(QStringLiteral("The item list is too large to hold in memory"));
    c.chunks[chunk].reset(allocateLarge<Cell>(m_chunkCells));
    m_bytes += m_chunkCells * sizeof(Cell);
  }
  c.chunks[chunk][c.cellCount % m_chunkCells] = cell;
  ++c.cellCount;
}

void RowStore::appendNull(int column) { pushCell(m_columns[column], {0, m_nullLength}); }

void RowStore::appendText(int column, QStringView text) {
  Column& c = m_columns[column];
  if (text.isEmpty()) return pushCell(c, {c.used, 0});  // the column may have no block yet
  char16_t* out = reserve(c, text.size());
  std::copy(text.utf16(), text.utf16() + text.size(), out);
  pushCell(c, {c.used, static_cast<std::uint32_t>(text.size())});
  c.used += static_cast<std::uint32_t>(text.size());
}

// UTF-8 never takes fewer bytes than UTF-16 takes code units, so Bytes units
// are room enough; what the text does not use stays free for the next.
bool RowStore::appendUtf8(int column, const char* utf8, qsizetype bytes) {
  Column& c = m_columns[column];
  if (bytes == 0) {
    pushCell(c, {c.used, 0});
    return true;
  }
  char16_t* const out = reserve(c, std::uint64_t(bytes));
  // Most item texts are ASCII: widened here, byte by byte, without the decoder's call.
  qsizetype ascii = 0;
  while (ascii < bytes && static_cast<unsigned char>(utf8[ascii]) < 0x80) {
    out[ascii] = char16_t(static_cast<unsigned char>(utf8[ascii]));
    ++ascii;
  }
  if (ascii == bytes) {
    pushCell(c, {c.used, static_cast<std::uint32_t>(bytes)});
    c.used += static_cast<std::uint32_t>(bytes);
    return true;
  }
  // Stateless: each cell on its own; a leading U+FEFF is text, as SQLite's own conversion keeps it.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(utf8, bytes));
  if (decoder.hasError()) return false;
  const auto length = static_cast<std::uint32_t>(end - reinterpret_cast<QChar*>(out));
  pushCell(c, {c.used, length});
  c.used += length;
  return true;
}

void RowStore::appendCell(int column, const QVariant& value) {
  if (value.isNull()) return appendNull(column);
  // Text cells are read in place; other types are converted once.
  if (value.typeId() == QMetaType::QString) return appendText(column, *static_cast<const QString*>(value.constData()));
  appendText(column, value.toString());
}

QVariant RowStore::value(int row, int column) const {
  if (isNull(row, column)) return QVariant();
  return text(row, column).toString();
}

}  // namespace guias

// Item cells as SQLite hands them over, raw UTF-8 from the database: the store
// keeps exactly what the UTF-8 decoder makes of each well-formed cell, refuses
// the others without keeping anything, and every cell stored earlier still
// reads the same after later ones were added.
#include "erp/row_store.h"

#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace guias;

namespace {

// What the cell reads as, or none when it is not well-formed UTF-8.
std::optional<QString> decoded(QByteArrayView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Cells are separated by 0xFF, a byte no UTF-8 text holds; two columns a row.
  const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
  RowStore store;
  store.setFields({FieldDef{QStringLiteral("ItemCode")}, FieldDef{QStringLiteral("ItemName")}});
  std::vector<std::optional<QString>> expected;
  qsizetype start = 0;
  int column = 0;
  while (start <= input.size()) {
    qsizetype end = input.indexOf('\xff', start);
    if (end < 0) end = input.size();
    const QByteArrayView cell = input.sliced(start, end - start);
    const std::optional<QString> text = decoded(cell);
    if (store.appendUtf8(column, cell.data(), cell.size()) != text.has_value()) std::abort();
    if (!text) store.appendNull(column);
    expected.push_back(text);
    if (++column == store.fieldCount()) {
      store.endRow();
      column = 0;
    }
    start = end + 1;
  }
  for (int row = 0; row < store.rowCount(); ++row)
    for (int c = 0; c < store.fieldCount(); ++c) {
      const std::optional<QString>& text = expected[std::size_t(row * store.fieldCount() + c)];
      if (store.isNull(row, c) == text.has_value()) std::abort();
      if (text && store.text(row, c) != *text) std::abort();
    }
  return 0;
}

#include "labels/barcode/quoted_value.h"

namespace guias {

QString quotedValue(const QString& value) { return quotedValue(value, value.size()); }

QString quotedValue(const QString& start, qsizetype length) {
  if (length <= quotedCharacters) return u'"' + start + u'"';
  // A character outside the BMP is not split in two.
  const qsizetype cut = start[quotedCharacters - 1].isHighSurrogate() ? quotedCharacters - 1 : quotedCharacters;
  return QStringLiteral("\"%1...\" (%2 characters)").arg(start.left(cut), QString::number(length));
}

}  // namespace guias

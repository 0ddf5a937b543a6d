#pragma once

#include <QString>

namespace guias {

// A barcode value as an error message quotes it: whole and in quotation
// marks when short, else its first characters and its length, so that a
// message stays one short line whatever the value.
QString quotedValue(const QString& value);
// The same from the value's Start (its first quotedCharacters at least, or
// all of it) and its Length, for a value not converted whole.
QString quotedValue(const QString& start, qsizetype length);
inline constexpr qsizetype quotedCharacters = 32;

}  // namespace guias

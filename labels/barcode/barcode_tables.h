#pragma once

#include <cstdint>

namespace guias {

// One Code 39 character: its 8-bit character, its nine element codes (bar,
// space, ..., bar; "5"/"0" narrow, "6"/"1" wide) and its modulo-43 check value.
struct Code39 {
  char c;
  char data[10];
  std::int8_t chk;
};

// The 43 data characters and the start/stop character "*", in the order the
// encoder searches them: "0".."9", "A".."Z", "-", ".", " ", "*", "$", "/", "+", "%".
inline constexpr int code39Count = 44;
extern const Code39 tabelle_39[code39Count];

// A symbology's display name and whether it takes digits only.
struct BarcodeData {
  const char* name;
  bool num;
};

// One entry per BarcodeType value of the Code 39 generator, in its order; the
// values after them (DataMatrix, QR) are drawn through libzint only.
inline constexpr int barcodeTypeCount = 23;
extern const BarcodeData barcodeTypes[barcodeTypeCount];

}  // namespace guias

#include "labels/barcode/code_page.h"

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t High1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToByte(char16_t Unit) {
  if (Unit < 0x80 || (Unit >= 0xA0 && Unit <= 0xFF)) return static_cast<char>(Unit);
  for (int i = 0; i < 32; ++i)
    if (High1252[i] != 0 && High1252[i] == Unit) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string ToSystemCodePage(const QString& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar C = Text[i];
    // A surrogate pair is one character with no 8-bit form.
    if (C.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate()) ++i;
    Result.push_back(C.isSurrogate() ? '?' : ToByte(C.unicode()));
  }
  return Result;
}

QString FromSystemCodePage(const std::string& Text) {
  QString Result;
  Result.reserve(static_cast<qsizetype>(Text.size()));
  for (const char Byte : Text) {
    const auto B = static_cast<unsigned char>(Byte);
    const char16_t Unit = (B >= 0x80 && B < 0xA0) ? High1252[B - 0x80] : B;
    Result.append(QChar(Unit ? Unit : B));
  }
  return Result;
}

/*
 * Converts text between QString and 8-bit strings in Windows-1252. Units below 0x80 and from 0xA0
 * to 0xFF keep their value as the byte. The 32 bytes 0x80..0x9F go through the high1252 table.
 */
#include "labels/barcode/code_page.h"

namespace guias {

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr char16_t high1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Only units left over from the direct ranges are looked up in the table. For example, U+20AC
// matches index 0 and becomes byte 0x80, while U+0100 matches nothing and becomes '?'.
char toByte(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (int i = 0; i < 32; ++i)
    if (high1252[i] != 0 && high1252[i] == unit) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string toSystemCodePage(const QString& text) {
  std::string result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A surrogate pair is one character with no 8-bit form.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    // A pair, whose low half was skipped above, and a lone surrogate each give a single '?'.
    result.push_back(c.isSurrogate() ? '?' : toByte(c.unicode()));
  }
  return result;
}

QString fromSystemCodePage(const std::string& text) {
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  for (const char byte : text) {
    const auto b = static_cast<unsigned char>(byte);
    const char16_t unit = (b >= 0x80 && b < 0xA0) ? high1252[b - 0x80] : b;
    // The five unassigned bytes fall back to their own value, so 0x81 reads back as U+0081.
    result.append(QChar(unit ? unit : b));
  }
  return result;
}

}  // namespace guias

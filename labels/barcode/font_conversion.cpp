/*
 * Converts a template font into the canvas font used to draw barcode text. It copies the name, the
 * style flags and the charset, takes the caller's pixel height, and falls back to black when the
 * colour is clNone.
 */
#include "labels/barcode/font_conversion.h"

#include <cstdlib>

namespace guias {

CanvasFont toCanvasFont(const Font& font, int characterHeight) {
  CanvasFont result;
  result.name = font.name;
  result.height = characterHeight;
  result.bold = font.style.testFlag(FontStyle::Bold);
  result.italic = font.style.testFlag(FontStyle::Italic);
  result.underline = font.style.testFlag(FontStyle::Underline);
  result.strikeOut = font.style.testFlag(FontStyle::StrikeOut);
  result.color = font.color == clNone ? QColor(Qt::black) : toQColor(font.color);
  result.charset = font.charset;
  return result;
}

int characterHeight(const Font& font) { return std::abs(font.height); }

}  // namespace guias

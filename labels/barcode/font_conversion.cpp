#include "labels/barcode/font_conversion.h"

#include <cstdlib>

TCanvasFont ToCanvasFont(const TfrxFont& Font, int CharacterHeight) {
  TCanvasFont Result;
  Result.Name = Font.Name;
  Result.Height = CharacterHeight;
  Result.Bold = Font.Style.testFlag(fsBold);
  Result.Italic = Font.Style.testFlag(fsItalic);
  Result.Underline = Font.Style.testFlag(fsUnderline);
  Result.StrikeOut = Font.Style.testFlag(fsStrikeOut);
  Result.Color = Font.Color == clNone ? QColor(Qt::black) : ToQColor(Font.Color);
  Result.Charset = Font.Charset;
  return Result;
}

int CharacterHeight(const TfrxFont& Font) { return std::abs(Font.Height); }

#pragma once

#include "labels/template/module_symbol.h"
#include "labels/template/color.h"
#include "labels/template/view.h"
#include "platform/canvas.h"

#include <QRect>

namespace guias {

// How a symbol is drawn inside its box.
struct FittedLook {
  int quarter = 0;               // counter-clockwise turn: 0, 90, 180 or 270
  HAlign hAlign = HAlign::Left;  // where along its row a symbol shorter than the box sits
  bool showText = true;          // the human-readable line of a linear symbol
  CanvasFont font;               // its font, in device pixels
  int textGap = 2;               // device pixels above and below the text line
  Color bars = clBlack;
  Color background = clWhite;  // light modules and the text band; clNone: not painted
};

// Pixels per module for a symbol drawn in Box: the largest whole number that
// lets it fit (square modules for a matrix symbol), at least 1.
int modulePixels(const ModuleSymbol& symbol, const QRect& box, const FittedLook& look);

// Whether Symbol fits in Box turned by Quarter at one pixel per module at
// least: along its row for a linear symbol, both ways for a matrix one.
bool fitsInBox(const ModuleSymbol& symbol, const QRect& box, int quarter);

// Draws Symbol inside Box on the device's pixel grid, every module the same
// whole number of pixels, turned by Look.quarter within the box. A linear
// symbol's bars take the box's height (across the row) less the text band at
// their foot (the text clipped to the box); a matrix symbol stands at the
// top. Along the row the symbol sits as hAlign says (Left and Block: at the
// start). A symbol longer than the box at one pixel per module runs past it.
void drawFittedSymbol(Canvas& canvas, const QRect& box, const ModuleSymbol& symbol, const FittedLook& look);

}  // namespace guias

/*
 * Draws barcode objects on a canvas and works out how far they reach. drawBarCodeView uses the
 * symbol a fill stored on the view, or encodes one on the spot, and configures a Barcode generator
 * from the view. It then draws the background, then either the symbol or a red error text, then
 * the frame. Objects that keep their bounds get their modules fitted into the box and an overflow
 * check; others are drawn stretched by the generator. barCodeRealBounds widens only unturned
 * objects that do not keep their bounds.
 */
#include "labels/render/barcode_draw.h"

#include "labels/barcode/barcode.h"
#include "labels/barcode/barcode_encoding.h"
#include "labels/barcode/code_page.h"
#include "labels/barcode/fitted_symbol.h"
#include "labels/barcode/font_conversion.h"
#include "labels/barcode/quoted_value.h"
#include "labels/render/view_draw.h"
#include "labels/template/page.h"
#include "labels/template/preview_pages.h"
#include "platform/canvas.h"
#include "platform/canvas_font.h"
#include "units/units.h"

#include <algorithm>
#include <optional>

namespace guias {

namespace {

// At a quarter turn of 90 or 270 the bars run along the box's height, so width and height swap
// roles.
bool turned(const Barcode& generator) { return generator.quarterAngle() == 90 || generator.quarterAngle() == 270; }

// Writes Text word-wrapped inside R, line under line.
void drawWrapped(Canvas& canvas, const QString& text, const QRect& r) {
  // Line pitch is the font height plus a sixth plus one: a 12-pixel font steps 12 + 2 + 1 = 15.
  const int lineHeight = canvas.font().height + canvas.font().height / 6 + 1;
  const QStringList words = text.split(QLatin1Char(' '));
  QString line;
  int y = r.top();
  auto flush = [&] {
    if (!line.isEmpty()) canvas.textOut(r.left(), y, line, {}, &r);
    y += lineHeight;
    line.clear();
  };
  for (const QString& word : words) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    // A single word wider than the box still goes on its own line and is clipped to R.
    if (!line.isEmpty() && canvas.textWidth(longer) > r.width()) {
      flush();
      line = word;
    } else {
      line = longer;
    }
  }
  // Writes the last line, which the loop only accumulates.
  flush();
}

// ErrorText in red, "Arial" of Round(8 * scaleY) points on this canvas,
// word-wrapped inside the object.
void drawErrorText(Canvas& canvas, const QString& errorText, const ViewDrawState& state) {
  // Example: scaleY 1.5 gives 12 points; on a 600 dpi printer that is 12 × 600 / 72 = 100 pixels.
  const int points = roundToInt(8 * state.scaleY());
  const int pixelsPerInch = canvas.isPrinter() ? canvas.pixelsPerInchY() : reportPixelsPerInch;
  Font font;
  font.color = clRed;
  canvas.setFont(toCanvasFont(font, roundToInt(points * pixelsPerInch / 72.0)));
  const DeviceRect& r = state.rect();
  // The text sits 2 pixels in from the left and top and 1 from the right and bottom.
  drawWrapped(canvas, errorText, QRect(QPoint(r.left + 2, r.top + 2), QPoint(r.right - 1, r.bottom - 1)));
}

FittedLook fittedLook(const BarcodeView& view, const Barcode& generator, const DeviceMapping& mapping) {
  FittedLook look;
  look.quarter = generator.quarterAngle();
  // Text height scales with the axis across the bars, which is X for a turned symbol; the gap is 2
  // units scaled, never under one pixel.
  const double across = look.quarter == 90 || look.quarter == 270 ? mapping.scaleX : mapping.scaleY;
  look.hAlign = view.hAlign;
  look.showText = view.showText;
  look.font = toCanvasFont(view.font(), std::max(1, roundToInt(characterHeight(view.font()) * across)));
  look.textGap = std::max(1, roundToInt(2 * across));
  look.background = generator.color();
  return look;
}

// The symbol inside the object's rectangle: its modules fitted into an object
// that keeps its bounds, else the Code 39 picture stretched over the object.
void drawSymbol(const BarcodeView& view, const BarcodeSymbol& symbol, Barcode& generator,
                const ViewDrawState& state) {
  const QRect box = state.rect().toQRect();
  if (keepsBounds(view))
    drawFittedSymbol(state.canvas(), box, symbol.modules, fittedLook(view, generator, state.mapping()));
  else
    generator.drawBarcode(state.canvas(), box, view.showText);
}

// The error text of a symbol drawn in its box that would run past it at
// this resolution (and scan as nothing); else empty.
QString overflowText(const BarcodeView& view, const ModuleSymbol& symbol, int quarter, const QRect& box) {
  if (fitsInBox(symbol, box, quarter)) return {};
  const bool turned = quarter == 90 || quarter == 270;
  const int along = turned ? box.height() : box.width();
  const int across = turned ? box.width() : box.height();
  // Linear symbols report only their module count against the box's length; matrix symbols report
  // both dimensions.
  if (!symbol.matrix)
    return QStringLiteral("TfrxBarcode: %1 makes a symbol of %2 modules, longer than its box of %3 dots")
        .arg(quotedValue(view.text), QString::number(symbol.columns), QString::number(along));
  return QStringLiteral("TfrxBarcode: %1 makes a symbol of %2 x %3 modules, larger than its box of %4 x %5 dots")
      .arg(quotedValue(view.text), QString::number(symbol.columns), QString::number(symbol.rows),
           QString::number(along), QString::number(across));
}

}  // namespace

QString drawBarCodeView(const BarcodeView& view, Canvas& canvas, const DeviceMapping& mapping) {
  std::optional<BarcodeSymbol> unencoded;
  // unencoded is filled only when the view has no symbol, and it lives to the end of the call, so
  // the reference below stays valid.
  if (!view.symbol) unencoded = encodeSymbol(view);
  const BarcodeSymbol& symbol = view.symbol ? *view.symbol : *unencoded;
  Barcode generator;
  configureGenerator(generator, view);
  const ViewDrawState state = beginDraw(view, canvas, mapping);
  // An encoding error wins; the overflow check runs only when encoding succeeded and the object
  // keeps its bounds.
  QString error = symbol.error;
  if (error.isEmpty() && keepsBounds(view))
    error = overflowText(view, symbol.modules, generator.quarterAngle(), state.rect().toQRect());
  // The frame is drawn last so it lies over both the symbol and the error text.
  drawBackground(view.color, state);
  if (error.isEmpty())
    drawSymbol(view, symbol, generator, state);
  else
    drawErrorText(canvas, error, state);
  drawFrame(view.frame, state);
  return error;
}

QRectF barCodeRealBounds(const BarcodeView& view) {
  QRectF bounds(view.absLeft(), view.absTop(), view.width(), view.height());
  // Fitted symbols stay inside their box, so no overhang is added.
  if (keepsBounds(view)) return bounds;
  Barcode generator;
  configureGenerator(generator, view);
  if (!turned(generator)) {
    const CanvasFontMetrics metrics(toCanvasFont(view.font(), characterHeight(view.font())));
    // The text width is the last cumulative advance of the converted text at the font's character
    // height.
    const std::vector<int> cumulative = metrics.cumulativeAdvances(fromSystemCodePage(generator.text()));
    const int textWidth = cumulative.empty() ? 0 : cumulative.back();
    if (textWidth > view.width()) {
      // Half the excess, rounded, plus 2 goes on each side: text 130 wide on an object 100 wide
      // widens each side by 15 + 2 = 17.
      const double overhang = roundToInt((textWidth - view.width()) / 2) + 2;
      bounds.adjust(-overhang, 0, overhang, 0);
    }
  }
  return bounds;
}

}  // namespace guias

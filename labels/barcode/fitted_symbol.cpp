/*
 * Draws a ModuleSymbol inside a box on whole device pixels. BoxFrame maps the symbol's own
 * coordinates (u along the row, v across it) into box rectangles for each quarter turn.
 * modulePixels picks one module size for the box. drawFittedSymbol paints the background, merges
 * each row's dark modules into runs, fills them all in one call, then adds the text line of a
 * linear symbol. fitsInBox checks whether one pixel per module fits.
 */
#include "labels/barcode/fitted_symbol.h"

#include <algorithm>

namespace guias {

namespace {

bool isTurned(int quarter) { return quarter == 90 || quarter == 270; }

// The symbol's own frame: u along the row (Length pixels), v across it
// (Thickness pixels), turned counter-clockwise into Box, y pointing down.
class BoxFrame {
 public:
  // At 90 or 270 the row runs along the box's height, so length and thickness swap.
  BoxFrame(const QRect& box, int quarter)
      : m_box(box),
        m_q(quarter),
        m_l(isTurned(quarter) ? box.height() : box.width()),
        m_t(isTurned(quarter) ? box.width() : box.height()) {}

  int length() const { return m_l; }
  int thickness() const { return m_t; }

  QRect rect(int u, int v, int du, int dv) const {
    switch (m_q) {
      case 90:
        // Turned 90, u grows upward from the box's foot. With box top 10, length 100, u 0 and du
        // 5, the rectangle spans y 105..110.
        return {m_box.left() + v, m_box.top() + m_l - u - du, dv, du};
      case 180:
        return {m_box.left() + m_l - u - du, m_box.top() + m_t - v - dv, du, dv};
      case 270:
        return {m_box.left() + m_t - v - dv, m_box.top() + u, dv, du};
      default:
        return {m_box.left() + u, m_box.top() + v, du, dv};
    }
  }
  // This uses the same mapping as rect, without subtracting an extent, so it gives the corner
  // reached at (u, v).
  QPoint point(int u, int v) const {
    switch (m_q) {
      case 90:
        return {m_box.left() + v, m_box.top() + m_l - u};
      case 180:
        return {m_box.left() + m_l - u, m_box.top() + m_t - v};
      case 270:
        return {m_box.left() + m_t - v, m_box.top() + u};
      default:
        return {m_box.left() + u, m_box.top() + v};
    }
  }

 private:
  QRect m_box;
  int m_q, m_l, m_t;
};

// Matrix symbols and symbols with empty text get no text line and so no text band.
bool showsText(const ModuleSymbol& symbol, const FittedLook& look) {
  return look.showText && !symbol.matrix && !symbol.text.isEmpty();
}

int textBand(const ModuleSymbol& symbol, const FittedLook& look) {
  return showsText(symbol, look) ? look.font.height + 2 * look.textGap : 0;
}

// For a symbol longer than the box, Center and Right give a negative start. For example, length
// 100 and symbol 120 centred gives -10.
int startAlong(int length, int symbolLength, HAlign hAlign) {
  switch (hAlign) {
    case HAlign::Center:
      return (length - symbolLength) / 2;
    case HAlign::Right:
      return length - symbolLength;
    default:
      return 0;
  }
}

// The dark runs of one row, each as one rectangle Height pixels high at V.
void addRow(std::vector<ColoredRect>& runs, const BoxFrame& frame, const ModuleSymbol& symbol, int row, int u0, int v,
            int module, int height, const QColor& color) {
  // Neighbouring dark modules merge into one rectangle, so three dark modules at 2 pixels each
  // become one 6-pixel run.
  int column = 0;
  while (column < symbol.columns) {
    if (!symbol.isDark(row, column)) {
      ++column;
      continue;
    }
    const int start = column;
    while (column < symbol.columns && symbol.isDark(row, column)) ++column;
    runs.push_back({frame.rect(u0 + start * module, v, (column - start) * module, height), color});
  }
}

// The line centred under the symbol, clipped to the box.
void drawText(Canvas& canvas, const BoxFrame& frame, const QRect& box, const ModuleSymbol& symbol,
              const FittedLook& look, int u0, int symbolLength) {
  CanvasFont font = look.font;
  font.orientation = look.quarter * 10;
  canvas.setFont(font);
  const int width = canvas.textWidth(symbol.text);
  // The text sits one gap above the box's far edge and is centred on the symbol. Text wider than
  // the symbol starts before u0 and is clipped by the box.
  const QPoint at = frame.point(u0 + (symbolLength - width) / 2, frame.thickness() - look.font.height - look.textGap);
  canvas.textOut(at.x(), at.y(), symbol.text, {}, &box);
}

}  // namespace

int modulePixels(const ModuleSymbol& symbol, const QRect& box, const FittedLook& look) {
  // An empty symbol gives 1 rather than dividing by zero.
  if (symbol.columns <= 0 || symbol.rows <= 0) return 1;
  const BoxFrame frame(box, look.quarter);
  // With box length 200 and 95 columns, the module is 2 pixels. A 21×21 matrix in a 200×50 box
  // gets min(9, 2) = 2.
  int module = frame.length() / symbol.columns;
  if (symbol.matrix) module = std::min(module, frame.thickness() / symbol.rows);
  return std::max(1, module);
}

bool fitsInBox(const ModuleSymbol& symbol, const QRect& box, int quarter) {
  const BoxFrame frame(box, quarter);
  if (symbol.columns > frame.length()) return false;
  return !symbol.matrix || symbol.rows <= frame.thickness();
}

void drawFittedSymbol(Canvas& canvas, const QRect& box, const ModuleSymbol& symbol, const FittedLook& look) {
  if (symbol.columns <= 0 || symbol.rows <= 0 || box.isEmpty()) return;
  const BoxFrame frame(box, look.quarter);
  const int module = modulePixels(symbol, box, look);
  const int symbolLength = symbol.columns * module;
  const int u0 = startAlong(frame.length(), symbolLength, look.hAlign);
  // When the text band fills the whole thickness, this is zero or less and no bars are drawn.
  const int barHeight = frame.thickness() - textBand(symbol, look);
  const int symbolThickness = symbol.matrix ? symbol.rows * module : frame.thickness();
  // The background spans only the symbol's length but, for a linear symbol, its full thickness,
  // including the text band.
  if (look.background != clNone)
    canvas.fillRect(frame.rect(u0, 0, symbolLength, symbolThickness), toQColor(look.background));
  const QColor bars = toQColor(look.bars);
  std::vector<ColoredRect> runs;
  if (symbol.matrix) {
    for (int row = 0; row < symbol.rows; ++row)
      addRow(runs, frame, symbol, row, u0, row * module, module, module, bars);
  } else if (barHeight > 0) {
    addRow(runs, frame, symbol, 0, u0, 0, module, barHeight, bars);
  }
  canvas.fillRects(runs);
  if (showsText(symbol, look)) drawText(canvas, frame, box, symbol, look, u0, symbolLength);
}

}  // namespace guias

#include "labels/render/barcode_draw.h"

#include "labels/barcode/barcode.h"
#include "labels/barcode/code_page.h"
#include "labels/barcode/fitted_symbol.h"
#include "labels/barcode/font_conversion.h"
#include "labels/barcode/zint_symbol.h"
#include "labels/render/view_draw.h"
#include "labels/template/page.h"
#include "labels/template/preview_pages.h"
#include "platform/canvas.h"
#include "platform/canvas_font.h"
#include "units/units.h"

#include <algorithm>
#include <exception>

namespace guias {

namespace {

// The generator set up from the object, as every drawing does afresh.
void configure(Barcode& generator, const BarcodeView& view) {
  generator.setAngle(view.rotation);
  generator.setFont(view.font());
  generator.setChecksum(view.calcCheckSum);
  generator.setTyp(view.barType);
  generator.setRatio(view.wideBarRatio);
  generator.setColor(view.color == clNone ? clWhite : view.color);
  generator.setText(toSystemCodePage(view.text));
}

bool turned(const Barcode& generator) { return generator.quarterAngle() == 90 || generator.quarterAngle() == 270; }

// Writes Text word-wrapped inside R, line under line.
void drawWrapped(Canvas& canvas, const QString& text, const QRect& r) {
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
    if (!line.isEmpty() && canvas.textWidth(longer) > r.width()) {
      flush();
      line = word;
    } else {
      line = longer;
    }
  }
  flush();
}

// Objects that keep their bounds and draw the symbol inside them: layouts'
// objects, and every symbology that is not our Code 39.
bool keepsBounds(const BarcodeView& view) { return view.fitToBounds || drawnByLibzint(view.barType); }

// The symbol's modules, from libzint or from the configured Code 39 generator.
ModuleSymbol symbolModules(Barcode& generator, const BarcodeView& view) {
  if (drawnByLibzint(view.barType)) return encodeWithLibzint(view.barType, view.text, view.calcCheckSum);
  return generator.toModules();
}

// The error text of a symbol that cannot be built, else empty; fills Symbol.
QString buildModules(Barcode& generator, const BarcodeView& view, ModuleSymbol& symbol) {
  try {
    symbol = symbolModules(generator, view);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

// The error text of a sized symbol that runs past an edge of its page's paper,
// where it would print cut off and scan as nothing; else empty.
QString overrunText(const BarcodeView& view, const Barcode& generator) {
  const auto* page = dynamic_cast<const ReportPage*>(view.page());
  if (!page) return {};
  // Objects stand in report units from the margins' corner.
  const bool upright = !turned(generator);
  const double start = upright ? view.absLeft() : view.absTop();
  const double length = upright ? view.width() : view.height();
  const double margin = (upright ? page->leftMargin : page->topMargin) * unitsPerMm;
  const double paper = (upright ? page->paperWidth() : page->paperHeight()) * unitsPerMm;
  constexpr double tolerance = 1e-6;
  const double past = std::max(-margin - start, start + length - (paper - margin));
  if (past <= tolerance) return {};
  // One pass over the placeholders: the value may hold "%" and digits of its own.
  return QStringLiteral("TfrxBarcode: \"%1\" makes a symbol %2 mm long that runs %3 mm past the edge of the label")
      .arg(fromSystemCodePage(generator.text()), QString::number(length / unitsPerMm, 'f', 1),
           QString::number(past / unitsPerMm, 'f', 1));
}

QString sizeWith(Barcode& generator, BarcodeView& view) {
  configure(generator, view);
  if (keepsBounds(view)) {
    ModuleSymbol symbol;
    return buildModules(generator, view, symbol);
  }
  const QRectF oldBounds(view.left(), view.top(), view.width(), view.height());
  if (view.zoom < 0.0001) view.zoom = 1.0;
  try {
    const int symbol = generator.getWidth();
    if (turned(generator))
      view.setHeight(symbol * view.zoom);
    else
      view.setWidth(symbol * view.zoom);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  if (!turned(generator)) {
    if (view.hAlign == HAlign::Right) view.setLeft(view.left() + oldBounds.width() - view.width());
    if (view.hAlign == HAlign::Center) view.setLeft(view.left() + (oldBounds.width() - view.width()) / 2);
  }
  // A symbol cut off at the paper's edge is refused as a value Code 39 cannot
  // hold is: the object keeps its size and shows why.
  const QString overrun = overrunText(view, generator);
  if (!overrun.isEmpty()) view.setBounds(oldBounds.left(), oldBounds.top(), oldBounds.width(), oldBounds.height());
  return overrun;
}

// ErrorText in red, "Arial" of Round(8 * scaleY) points on this canvas,
// word-wrapped inside the object.
void drawErrorText(Canvas& canvas, const QString& errorText, const ViewDrawState& state) {
  const int points = roundToInt(8 * state.m_scaleY);
  const int pixelsPerInch = canvas.isPrinter() ? canvas.pixelsPerInchY() : reportPixelsPerInch;
  Font font;
  font.color = clRed;
  canvas.setFont(toCanvasFont(font, roundToInt(points * pixelsPerInch / 72.0)));
  drawWrapped(canvas, errorText, QRect(QPoint(state.m_x + 2, state.m_y + 2), QPoint(state.m_x1 - 1, state.m_y1 - 1)));
}

FittedLook fittedLook(const BarcodeView& view, const Barcode& generator, double scaleX, double scaleY) {
  FittedLook look;
  look.quarter = generator.quarterAngle();
  const double across = look.quarter == 90 || look.quarter == 270 ? scaleX : scaleY;
  look.hAlign = view.hAlign;
  look.showText = view.showText;
  look.font = toCanvasFont(view.font(), std::max(1, roundToInt(characterHeight(view.font()) * across)));
  look.textGap = std::max(1, roundToInt(2 * across));
  look.background = generator.color();
  return look;
}

// The object keeps its bounds; the symbol is drawn inside them.
void drawInBounds(BarcodeView& view, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY,
                  bool isPrinting) {
  Barcode generator;
  configure(generator, view);
  ModuleSymbol symbol;
  const QString errorText = buildModules(generator, view, symbol);
  ViewDrawState state = beginDraw(view, canvas, scaleX, scaleY, offsetX, offsetY);
  state.m_isPrinting = isPrinting;
  drawBackground(view.color, state);
  if (errorText.isEmpty())
    drawFittedSymbol(canvas, state.rect().toQRect(), symbol, fittedLook(view, generator, scaleX, scaleY));
  else
    drawErrorText(canvas, errorText, state);
  drawFrame(view.frame, state);
}

}  // namespace

QString sizeBarCodeView(BarcodeView& view) {
  Barcode generator;
  return sizeWith(generator, view);
}

void drawBarCodeView(BarcodeView& view, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY,
                     bool isPrinting) {
  if (keepsBounds(view)) {
    drawInBounds(view, canvas, scaleX, scaleY, offsetX, offsetY, isPrinting);
    return;
  }
  Barcode generator;
  const QString errorText = sizeWith(generator, view);
  ViewDrawState state = beginDraw(view, canvas, scaleX, scaleY, offsetX, offsetY);
  state.m_isPrinting = isPrinting;
  drawBackground(view.color, state);
  if (errorText.isEmpty()) {
    generator.drawBarcode(canvas, state.rect().toQRect(), view.showText);
  } else {
    drawErrorText(canvas, errorText, state);
  }
  drawFrame(view.frame, state);
}

QRectF barCodeRealBounds(BarcodeView& view) {
  sizeBarCodeView(view);
  QRectF bounds(view.absLeft(), view.absTop(), view.width(), view.height());
  if (keepsBounds(view)) return bounds;
  Barcode generator;
  configure(generator, view);
  if (!turned(generator)) {
    const CanvasFontMetrics metrics(toCanvasFont(view.font(), characterHeight(view.font())));
    const std::vector<int> cumulative = metrics.cumulativeAdvances(fromSystemCodePage(generator.text()));
    const int textWidth = cumulative.empty() ? 0 : cumulative.back();
    if (textWidth > view.width()) {
      const double overhang = roundToInt((textWidth - view.width()) / 2) + 2;
      bounds.adjust(-overhang, 0, overhang, 0);
    }
  }
  return bounds;
}

namespace {

void collectBarcodeErrors(Component& object, QStringList& errors) {
  if (auto* view = dynamic_cast<BarcodeView*>(&object)) {
    const QString error = sizeBarCodeView(*view);
    if (!error.isEmpty() && !errors.contains(error)) errors.append(error);
  }
  for (Component* child : object.objects()) collectBarcodeErrors(*child, errors);
}

}  // namespace

QStringList barcodeErrors(PreviewPages& pages) { return barcodeErrors(pages, 0, pages.getCount()); }

QStringList barcodeErrors(PreviewPages& pages, int firstPage, int pageCount) {
  QStringList errors;
  for (int i = firstPage; i < firstPage + pageCount; ++i)
    if (const std::unique_ptr<ReportPage> page = pages.getPage(i)) collectBarcodeErrors(*page, errors);
  return errors;
}

}  // namespace guias

#include "labels/render/barcode_draw.h"

#include "labels/barcode/barcode.h"
#include "labels/barcode/code_page.h"
#include "labels/barcode/font_conversion.h"
#include "labels/render/view_draw.h"
#include "labels/template/page.h"
#include "labels/template/preview_pages.h"
#include "platform/canvas.h"
#include "platform/canvas_font.h"
#include "units/units.h"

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

QString sizeWith(Barcode& generator, BarcodeView& view) {
  configure(generator, view);
  const double oldWidth = view.width();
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
    if (view.hAlign == HAlign::Right) view.setLeft(view.left() + oldWidth - view.width());
    if (view.hAlign == HAlign::Center) view.setLeft(view.left() + (oldWidth - view.width()) / 2);
  }
  return {};
}

}  // namespace

QString sizeBarCodeView(BarcodeView& view) {
  Barcode generator;
  return sizeWith(generator, view);
}

void drawBarCodeView(BarcodeView& view, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY,
                     bool isPrinting) {
  Barcode generator;
  const QString errorText = sizeWith(generator, view);
  ViewDrawState state = beginDraw(view, canvas, scaleX, scaleY, offsetX, offsetY);
  state.m_isPrinting = isPrinting;
  drawBackground(view.color, state);
  if (errorText.isEmpty()) {
    generator.drawBarcode(canvas, state.rect().toQRect(), view.showText);
  } else {
    // "Arial" of Round(8 * scaleY) points on this canvas.
    const int points = roundToInt(8 * scaleY);
    const int pixelsPerInch = canvas.isPrinter() ? canvas.pixelsPerInchY() : reportPixelsPerInch;
    Font font;
    font.color = clRed;
    canvas.setFont(toCanvasFont(font, roundToInt(points * pixelsPerInch / 72.0)));
    drawWrapped(canvas, errorText, QRect(QPoint(state.m_x + 2, state.m_y + 2), QPoint(state.m_x1 - 1, state.m_y1 - 1)));
  }
  drawFrame(view.frame, state);
}

QRectF barCodeRealBounds(BarcodeView& view) {
  sizeBarCodeView(view);
  QRectF bounds(view.absLeft(), view.absTop(), view.width(), view.height());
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

QStringList barcodeErrors(PreviewPages& pages) {
  QStringList errors;
  for (int i = 0; i < pages.getCount(); ++i)
    if (const std::unique_ptr<ReportPage> page = pages.getPage(i)) collectBarcodeErrors(*page, errors);
  return errors;
}

}  // namespace guias

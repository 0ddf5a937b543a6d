#include "labels/barcode/barcode_encoding.h"

#include "labels/barcode/code_page.h"
#include "labels/barcode/zint_symbol.h"
#include "labels/template/page.h"
#include "units/units.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace guias {

namespace {

bool turned(const Barcode& generator) { return generator.quarterAngle() == 90 || generator.quarterAngle() == 270; }

// The symbol's modules, from libzint or from the configured Code 39 generator.
ModuleSymbol symbolModules(Barcode& generator, const BarcodeView& view) {
  if (drawnByLibzint(view.barType)) return encodeWithLibzint(view.barType, view.text, view.calcCheckSum);
  return generator.toModules();
}

// The modules of an object that keeps its bounds, or the error text.
BarcodeSymbol modulesOrError(Barcode& generator, const BarcodeView& view) {
  BarcodeSymbol symbol;
  try {
    symbol.modules = symbolModules(generator, view);
  } catch (const std::exception& error) {
    symbol.error = QString::fromUtf8(error.what());
  }
  return symbol;
}

// The symbol width in picture units, or the error text of a value that builds none.
QString measure(Barcode& generator, int& width) {
  try {
    width = generator.getWidth();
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
  return QStringLiteral("TfrxBarcode: %1 makes a symbol %2 mm long that runs %3 mm past the edge of the label")
      .arg(generator.quotedText(), QString::number(length / unitsPerMm, 'f', 1),
           QString::number(past / unitsPerMm, 'f', 1));
}

// Sizes a Code 39 object that takes its symbol's size; the error text, else empty.
QString sizeToSymbol(Barcode& generator, BarcodeView& view) {
  const QRectF oldBounds(view.left(), view.top(), view.width(), view.height());
  if (view.zoom < 0.0001) view.zoom = 1.0;
  int symbolWidth = 0;
  if (QString error = measure(generator, symbolWidth); !error.isEmpty()) return error;
  if (turned(generator)) {
    view.setHeight(symbolWidth * view.zoom);
  } else {
    view.setWidth(symbolWidth * view.zoom);
    if (view.hAlign == HAlign::Right) view.setLeft(view.left() + oldBounds.width() - view.width());
    if (view.hAlign == HAlign::Center) view.setLeft(view.left() + (oldBounds.width() - view.width()) / 2);
  }
  // A symbol cut off at the paper's edge is refused as a value Code 39 cannot
  // hold is: the object keeps its size and shows why.
  QString overrun = overrunText(view, generator);
  if (!overrun.isEmpty()) view.setBounds(oldBounds.left(), oldBounds.top(), oldBounds.width(), oldBounds.height());
  return overrun;
}

}  // namespace

void configureGenerator(Barcode& generator, const BarcodeView& view) {
  generator.setAngle(view.rotation);
  generator.setFont(view.font());
  generator.setChecksum(view.calcCheckSum);
  generator.setTyp(view.barType);
  generator.setRatio(view.wideBarRatio);
  generator.setColor(view.color == clNone ? clWhite : view.color);
  generator.setText(toSystemCodePage(view.text));
}

bool keepsBounds(const BarcodeView& view) { return view.fitToBounds || drawnByLibzint(view.barType); }

BarcodeSymbol encodeSymbol(const BarcodeView& view) {
  Barcode generator;
  configureGenerator(generator, view);
  if (keepsBounds(view)) return modulesOrError(generator, view);
  BarcodeSymbol symbol;
  int symbolWidth = 0;
  symbol.error = measure(generator, symbolWidth);
  return symbol;
}

QString encodeBarcodeView(BarcodeView& view) {
  Barcode generator;
  configureGenerator(generator, view);
  if (keepsBounds(view)) {
    view.symbol = std::make_shared<const BarcodeSymbol>(modulesOrError(generator, view));
    return view.symbol->error;
  }
  QString error = sizeToSymbol(generator, view);
  if (error.isEmpty()) {
    // A sized Code 39 symbol is drawn from the value itself: every such object
    // shares one record, which saves a fill an allocation a page.
    static const auto sized = std::make_shared<const BarcodeSymbol>();
    view.symbol = sized;
  } else {
    view.symbol = std::make_shared<const BarcodeSymbol>(BarcodeSymbol{error, {}});
  }
  return error;
}

}  // namespace guias

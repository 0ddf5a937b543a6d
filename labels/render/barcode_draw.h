#pragma once

#include "labels/template/barcode_view.h"

#include <QRectF>
#include <QString>
#include <QStringList>

namespace guias {

class Canvas;
class Component;
class PreviewPages;

// Sizes the barcode object to its symbol (Width, or Height when turned a
// quarter, is the symbol width times Zoom; HAlign keeps its edge in place;
// a Zoom below 0.0001 becomes 1). An object that keeps its bounds (fitToBounds,
// or a symbology drawn through libzint) is left as it is. Returns the error
// text: the message of a symbol that could not be built, else empty.
QString sizeBarCodeView(BarcodeView& view);

// Sizes the object, then draws its background, the symbol (or the error text
// in red) and its frame. An object that keeps its bounds gets its symbol
// inside them, in whole device pixels per module (labels/barcode/fitted_symbol.h).
void drawBarCodeView(BarcodeView& view, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY,
                     bool isPrinting);

// The object's bounds in report units after sizing, widened on both sides by
// any overhang of its text.
QRectF barCodeRealBounds(BarcodeView& view);

// The error texts of the barcode objects on the prepared pages that build no
// symbol, each text once, in page order; empty when every symbol builds.
QStringList barcodeErrors(PreviewPages& pages);
// The same for PageCount prepared pages from FirstPage on.
QStringList barcodeErrors(PreviewPages& pages, int firstPage, int pageCount);

}  // namespace guias

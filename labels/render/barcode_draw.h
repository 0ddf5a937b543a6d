#pragma once

#include "labels/render/render_context.h"
#include "labels/template/barcode_view.h"

#include <QRectF>
#include <QString>
#include <QStringList>

namespace guias {

class Canvas;
class PreviewPages;

// Draws a barcode object as its fill left it (labels/barcode/barcode_encoding.h):
// its background, the symbol (or the error text in red) and its frame. An
// object that keeps its bounds gets its symbol inside them, in whole device
// pixels per module (labels/barcode/fitted_symbol.h). An object no fill
// encoded is drawn at its bounds as they stand. Answers the error text drawn,
// else empty.
QString drawBarCodeView(const BarcodeView& view, Canvas& canvas, const DeviceMapping& mapping);

// The object's bounds in report units, widened on both sides by any overhang
// of its text.
QRectF barCodeRealBounds(const BarcodeView& view);


}  // namespace guias

#pragma once

#include "labels/barcode/barcode.h"
#include "labels/template/barcode_view.h"

#include <QString>

namespace guias {

// The generator set up from the object's settings, as every use does afresh.
void configureGenerator(Barcode& generator, const BarcodeView& view);

// Objects that keep their bounds and have their symbol drawn inside them:
// layouts' objects, and every symbology that is not our Code 39.
bool keepsBounds(const BarcodeView& view);

// The symbol of the object's value as its settings and bounds stand, nothing
// resized: the modules of an object that keeps its bounds, or the error text.
BarcodeSymbol encodeSymbol(const BarcodeView& view);

// Encodes the object's value as the fill leaves it on a prepared page and
// records the result in view.symbol. A Code 39 object that does not keep its
// bounds first takes its symbol's size: Width (or Height, when turned a
// quarter) is the symbol width times Zoom, HAlign keeps its edge in place, a
// Zoom below 0.0001 becomes 1; a symbol that would then run past an edge of
// its page's paper is refused (the object keeps its size). Call it with the
// object where the page will have it. Returns the error text, else empty.
QString encodeBarcodeView(BarcodeView& view);

}  // namespace guias

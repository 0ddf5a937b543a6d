#pragma once

#include "labels/template/color.h"

#include <QString>
#include <optional>

namespace guias {

// Attribute values of a layout document, read strictly: each returns nothing
// when the text is not a value of its kind, and the reader says so.

// A length ("12.5mm", "3 pt", "1in", "0.5cm"; a bare number is points) in
// report units.
std::optional<double> layoutLength(const QString& text);
// A colour written 0xRRGGBBAA: alpha 255 is the colour, alpha 0 is clNone.
// Partly transparent colours have no meaning here: nothing.
std::optional<Color> layoutColor(const QString& text);
// "True" or "False".
std::optional<bool> layoutBoolean(const QString& text);

// The turn the affine a0..a5 make: 0, 90, 180 or 270 degrees clockwise on
// the page, when a0..a3 are one of these exactly (no scaling, shearing or
// mirroring).
std::optional<int> quarterTurnClockwise(double a0, double a1, double a2, double a3);

}  // namespace guias

#pragma once

#include "platform/canvas.h"

#include <QImage>
#include <vector>

namespace guias {

// Whether fillOpaqueRects can write Image's pixels: 32 bits a pixel (RGB32,
// ARGB32 or its premultiplied form) at a device pixel ratio of 1.
bool fillsOpaqueRects(const QImage& image);

// Fills each rectangle of Rects (device pixels inside Image, opaque colours)
// in order, with the pixel values Qt's raster engine writes for them. A run
// of rectangles with the same top and bottom over rows that match across the
// run's span (a bar code's elements on a white page) is filled in its top row
// and that row copied down, not filled row by row as narrow columns.
void fillOpaqueRects(QImage& image, const std::vector<ColoredRect>& rects);

}  // namespace guias

#pragma once

#include <QImage>
#include <optional>

namespace guias {

// A page drawn in black on white as one bit a pixel (QImage::Format_Mono,
// colour 0 black, 1 white): a pixel is black where its grey is below the
// middle, as a label printer's driver thresholds antialiased edges. None when
// any pixel has a colour (red, green and blue differ), such as the red text of
// a barcode that could not be built. Page: Format_RGB32 or Format_ARGB32.
std::optional<QImage> bilevelImage(const QImage& page);

}  // namespace guias

#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

class QRawFont;

namespace guias {

// Single glyphs rasterised once per face, pixel size and colour, for raster
// devices. Qt 6.4 keeps glyphs up to 64 pixels in its own cache and draws
// larger ones as outlines at every drawing, some fifteen times slower; a
// label at 600 dpi writes 67 to 83 pixel text. (Raising Qt's own limit makes
// it draw nothing at all for glyphs of 65 to 256 pixels.)
class GlyphImages {
 public:
  struct Glyph {
    QImage image;   // premultiplied ARGB in the colour asked for; null for a blank glyph
    QPoint offset;  // from the pen position on the baseline to the image's top-left corner
  };

  // The glyph of Font at its pixel size in Color.
  static Glyph get(const QRawFont& font, quint32 glyph, QRgb color);
};

}  // namespace guias

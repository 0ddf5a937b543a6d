#pragma once

#include <QByteArray>
#include <QString>

namespace guias {

// A PNG with only the chunks that make its pixels: the header, palette,
// image data and end, and transparency, gamma, chromaticities, sRGB,
// significant bits, background and pixel size. Text, compressed text, ICC
// profiles and every other chunk are left out before a decoder sees them,
// so that no decoder inflates what is never drawn.
struct PngChunks {
  // Bytes written again with only those chunks; Problem says why not, as it
  // follows "the image ... ", when their chunks are broken.
  static QByteArray pixelsOnly(const QByteArray& bytes, QString* problem);
};

}  // namespace guias

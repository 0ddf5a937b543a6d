#include "platform/qt/bilevel_image.h"

#include <algorithm>

namespace guias {

namespace {

// Red, green and blue of a 0xAARRGGBB pixel are equal when red^green and green^blue are 0.
bool isGrey(QRgb pixel) { return ((pixel ^ (pixel >> 8)) & 0xffff) == 0; }

// 1 (white) for a grey pixel at or above the middle.
uchar whiteBit(QRgb pixel) { return (pixel >> 7) & 1; }

}  // namespace

std::optional<QImage> bilevelImage(const QImage& page) {
  Q_ASSERT(page.format() == QImage::Format_RGB32 || page.format() == QImage::Format_ARGB32);
  QImage dots(page.size(), QImage::Format_Mono);
  dots.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  dots.setDotsPerMeterX(page.dotsPerMeterX());
  dots.setDotsPerMeterY(page.dotsPerMeterY());
  const int width = page.width();
  for (int y = 0; y < page.height(); ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(page.constScanLine(y));
    uchar* bytes = dots.scanLine(y);
    // Pixels leftmost in the byte's highest bit, as Format_Mono has them.
    for (int x = 0; x < width; x += 8) {
      const int end = std::min(x + 8, width);
      uchar byte = 0;
      bool coloured = false;
      for (int i = x; i < end; ++i) {
        coloured |= !isGrey(pixels[i]);
        byte |= whiteBit(pixels[i]) << (7 - (i - x));
      }
      if (coloured) return std::nullopt;
      bytes[x / 8] = byte;
    }
  }
  return dots;
}

}  // namespace guias

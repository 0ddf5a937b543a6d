#include "platform/qt/bilevel_image.h"

namespace guias {

namespace {

// Red, green and blue of a 0xAARRGGBB pixel are equal when red^green and
// green^blue are 0: the bits of this are 0 for a grey pixel.
QRgb colourBits(QRgb pixel) { return (pixel ^ (pixel >> 8)) & 0xffff; }

// 1 (white) for a grey pixel at or above the middle.
uchar whiteBit(QRgb pixel) { return (pixel >> 7) & 1; }

// One row, pixels leftmost in the byte's highest bit as Format_Mono has them;
// false when a pixel has a colour.
bool thresholdRow(const QRgb* pixels, int width, uchar* bytes) {
  QRgb colour = 0;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    uchar byte = 0;
    for (int i = 0; i < 8; ++i) {
      colour |= colourBits(pixels[x + i]);
      byte |= static_cast<uchar>(whiteBit(pixels[x + i]) << (7 - i));
    }
    bytes[x / 8] = byte;
  }
  if (x < width) {
    uchar byte = 0;
    for (int i = 0; x + i < width; ++i) {
      colour |= colourBits(pixels[x + i]);
      byte |= static_cast<uchar>(whiteBit(pixels[x + i]) << (7 - i));
    }
    bytes[x / 8] = byte;
  }
  return colour == 0;
}

}  // namespace

std::optional<QImage> bilevelImage(const QImage& page) {
  Q_ASSERT(page.format() == QImage::Format_RGB32 || page.format() == QImage::Format_ARGB32);
  QImage dots(page.size(), QImage::Format_Mono);
  dots.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  dots.setDotsPerMeterX(page.dotsPerMeterX());
  dots.setDotsPerMeterY(page.dotsPerMeterY());
  uchar* bytes = dots.bits();
  for (int y = 0; y < page.height(); ++y, bytes += dots.bytesPerLine())
    if (!thresholdRow(reinterpret_cast<const QRgb*>(page.constScanLine(y)), page.width(), bytes)) return std::nullopt;
  return dots;
}

}  // namespace guias

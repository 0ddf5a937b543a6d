#include "platform/qt/bilevel_image.h"

#include <cstring>

namespace guias {

namespace {

// Red, green and blue of a 0xAARRGGBB pixel are equal when red^green and
// green^blue are 0: the bits of this are 0 for a grey pixel.
QRgb colourBits(QRgb pixel) { return (pixel ^ (pixel >> 8)) & 0xffff; }

// 1 (white) for a grey pixel at or above the middle.
uchar whiteBit(QRgb pixel) { return (pixel >> 7) & 1; }

// Eight pixels all of Pixel (as two pixels in a 64-bit word).
bool allOf(const QRgb* pixels, quint64 pixel) {
  quint64 words[4];
  std::memcpy(words, pixels, sizeof words);
  return ((words[0] ^ pixel) | (words[1] ^ pixel) | (words[2] ^ pixel) | (words[3] ^ pixel)) == 0;
}

constexpr quint64 twoWhite = 0xffffffffffffffffULL;
constexpr quint64 twoBlack = 0xff000000ff000000ULL;

// Eight pixels from the left, as a byte with the leftmost in its highest bit;
// Colour collects the colour bits of the pixels.
uchar thresholdByte(const QRgb* pixels, int count, QRgb& colour) {
  uchar byte = 0;
  for (int i = 0; i < count; ++i) {
    colour |= colourBits(pixels[i]);
    byte |= static_cast<uchar>(whiteBit(pixels[i]) << (7 - i));
  }
  return byte;
}

// One row, pixels leftmost in the byte's highest bit as Format_Mono has them;
// false when a pixel has a colour. Runs of plain white or black, most of a
// label, go eight pixels at a time.
bool thresholdRow(const QRgb* pixels, int width, uchar* bytes) {
  QRgb colour = 0;
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    if (allOf(pixels + x, twoWhite))
      bytes[x / 8] = 0xff;
    else if (allOf(pixels + x, twoBlack))
      bytes[x / 8] = 0;
    else
      bytes[x / 8] = thresholdByte(pixels + x, 8, colour);
  }
  if (x < width) bytes[x / 8] = thresholdByte(pixels + x, width - x, colour);
  return colour == 0;
}

}  // namespace

std::optional<QImage> bilevelImage(const QImage& page) {
  Q_ASSERT(page.format() == QImage::Format_RGB32 || page.format() == QImage::Format_ARGB32);
  QImage dots(page.size(), QImage::Format_Mono);
  dots.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  dots.setDotsPerMeterX(page.dotsPerMeterX());
  dots.setDotsPerMeterY(page.dotsPerMeterY());
  // A row the same as the one above (the bars of a bar code, blank paper)
  // comes out the same.
  const auto rowBytes = static_cast<size_t>(page.width()) * sizeof(QRgb);
  const uchar* above = nullptr;
  for (int y = 0; y < page.height(); ++y) {
    const uchar* row = page.constScanLine(y);
    uchar* bytes = dots.scanLine(y);
    if (above && std::memcmp(row, above, rowBytes) == 0)
      std::memcpy(bytes, dots.constScanLine(y - 1), static_cast<size_t>(dots.bytesPerLine()));
    else if (!thresholdRow(reinterpret_cast<const QRgb*>(row), page.width(), bytes))
      return std::nullopt;
    above = row;
  }
  return dots;
}

}  // namespace guias

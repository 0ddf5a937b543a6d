#include "platform/qt/raster_page.h"

#include "platform/print_service.h"
#include "units/units.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace guias {

namespace {

// Row: Width grey pixels, packed one bit a pixel into Dots, the first pixel
// in the high bit: 1 (white) where the grey is at least mid-grey (its high
// bit set), 0 (black) below.
void packRow(const uchar* row, int width, uchar* dots) {
  const int whole = width / 8;
  if constexpr (std::endian::native == std::endian::little) {
    for (int i = 0; i < whole; ++i, row += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, row, sizeof eight);
      // Each pixel's high bit to the low bit of its byte, then all eight
      // gathered into the top byte, pixel k at bit 63 - k: no two partial
      // products meet, so nothing carries.
      eight = (eight >> 7) & 0x0101010101010101ULL;
      dots[i] = static_cast<uchar>((eight * 0x8040201008040201ULL) >> 56);
    }
  } else {
    for (int i = 0; i < whole; ++i, row += 8) {
      uchar byte = 0;
      for (int k = 0; k < 8; ++k) byte |= static_cast<uchar>((row[k] >> 7) << (7 - k));
      dots[i] = byte;
    }
  }
  if (const int rest = width % 8) {
    uchar byte = 0;
    for (int k = 0; k < rest; ++k) byte |= static_cast<uchar>((row[k] >> 7) << (7 - k));
    dots[whole] = byte;
  }
}

}  // namespace

QString RasterPage::describe(const QSize& pixels, int dpi) {
  return QStringLiteral("a page of %1 x %2 mm at %3 dpi (%4 x %5 pixels)")
      .arg(pixelsToMm(pixels.width(), dpi))
      .arg(pixelsToMm(pixels.height(), dpi))
      .arg(dpi)
      .arg(pixels.width())
      .arg(pixels.height());
}

void RasterPage::refuseOversize(const QSize& pixels, int dpi) {
  if (qint64(pixels.width()) * pixels.height() > maxPixels)
    throw PrintServiceError(QStringLiteral("Cannot print %1: a page printed as pixels may have at most %2 million")
                                .arg(describe(pixels, dpi))
                                .arg(maxPixels / 1000000));
}

RasterPage::RasterPage(const QSize& pixels, int dpi) : m_image(pixels, QImage::Format_Grayscale8) {
  m_image.fill(Qt::white);
  const int dotsPerMeter = qRound(dpi / 0.0254);
  m_image.setDotsPerMeterX(dotsPerMeter);
  m_image.setDotsPerMeterY(dotsPerMeter);
  m_painter.begin(&m_image);
}

QImage RasterPage::dots() {
  if (m_painter.isActive()) m_painter.end();
  if (m_image.isNull()) return {};
  // A label printer prints dots, not greys: the threshold is what its driver
  // would do to the antialiased edges of text, without its dither. Colour 0
  // is black and 1 white: Qt's PDF writer keeps a two-colour image at one
  // bit a pixel only in that order; any other it writes as JPEG, whose
  // ringing a rasteriser's threshold turns into stray dots at the edges.
  QImage dots(m_image.size(), QImage::Format_Mono);
  dots.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  dots.setDotsPerMeterX(m_image.dotsPerMeterX());
  dots.setDotsPerMeterY(m_image.dotsPerMeterY());
  for (int y = 0; y < m_image.height(); ++y) packRow(m_image.constScanLine(y), m_image.width(), dots.scanLine(y));
  return dots;
}

void RasterPage::placeOn(QPainter& target, const QPointF& offset) {
  const QImage dots = this->dots();
  if (dots.isNull()) return;
  const QPointF corner(std::round(offset.x()) - offset.x(), std::round(offset.y()) - offset.y());
  target.save();
  target.resetTransform();
  target.setRenderHint(QPainter::SmoothPixmapTransform, false);
  target.drawImage(QRectF(corner, QSizeF(dots.size())), dots);
  target.restore();
}

}  // namespace guias

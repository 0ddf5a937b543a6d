#include "platform/qt/raster_page.h"

#include <cmath>

namespace guias {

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
  // would do to the antialiased edges of text, without its dither.
  QImage dots = m_image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
  // Qt's PDF writer keeps a two-colour image at one bit a pixel only when its
  // colours are black then white; any other image it writes as JPEG, whose
  // ringing a rasteriser's threshold turns into stray dots at the edges.
  if (dots.colorCount() != 2 || dots.color(0) != qRgb(0, 0, 0) || dots.color(1) != qRgb(255, 255, 255)) {
    if (dots.colorCount() == 2 && dots.color(0) == qRgb(255, 255, 255)) dots.invertPixels();
    dots.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  }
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

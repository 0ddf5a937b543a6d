#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <QString>

namespace guias {

// A printer page drawn as pixels at the printer's own resolution, for a queue
// whose driver rasterises the spool file again at that resolution (a label
// printer's). Vector bars re-rasterised there can grow or lose a pixel at an
// edge, and a Code 39 symbol of 2-pixel narrow elements then reads as another
// value or not at all; the same page as one 1-bit image, placed pixel for
// pixel, reaches the printer with every edge where the drawing put it.
class RasterPage {
 public:
  // A page may have this many pixels (a byte each while drawn): a label 2 m
  // long and 10 cm wide at 600 dpi has 112 million.
  static constexpr qint64 maxPixels = 128000000;

  // "a page of W x H mm at D dpi (w x h pixels)", for messages.
  static QString describe(const QSize& pixels, int dpi);
  // Throws PrintServiceError when a page of Pixels at Dpi has more pixels
  // than a page may, naming its size and the dpi: checked before the page is
  // made, by the print and by the window's picture of the label alike.
  static void refuseOversize(const QSize& pixels, int dpi);

  // A white page of Pixels at Dpi, its painter begun.
  RasterPage(const QSize& pixels, int dpi);
  RasterPage(const RasterPage&) = delete;
  RasterPage& operator=(const RasterPage&) = delete;

  QPainter& painter() { return m_painter; }
  const QImage& image() const { return m_image; }

  // Ends the painting and answers the page as the printer prints it: one bit
  // a pixel, dark where the drawing is darker than mid-grey (Format_Mono,
  // colour 0 black, 1 white).
  QImage dots();

  // Ends the painting and draws the page, dark where the drawing is darker
  // than mid-grey, on Target: a painter whose units are the printer's device
  // pixels and whose origin lies Offset device pixels from the paper's corner
  // (the printable area's corner; a fraction when the driver's margins are
  // not whole pixels). The page's corner goes on the paper's pixel grid, one
  // image pixel on one device pixel.
  void placeOn(QPainter& target, const QPointF& offset);

 private:
  QImage m_image;
  QPainter m_painter;
};

}  // namespace guias

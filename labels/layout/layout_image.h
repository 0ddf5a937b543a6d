#pragma once

#include "labels/layout/picture_budget.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

class QSvgRenderer;

namespace guias {

// The pictures of a layout's image objects, decoded within bounds: a PNG, a
// JPEG or an SVG file (or SVG text embedded in the document), or an embedded
// GdkPixdata. A source is read once and gives the picture of each object
// that shows it; only the part of an object that lies on the label is kept
// in its picture, at no more than 600 dpi. Every pixel decoded or drawn is
// taken from the document's PictureBudget first.
class LayoutImage {
 public:
  // A file an image object names may be this large.
  static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
  // A picture may take this much memory decoded (4 bytes a pixel): a picture
  // larger than the label at 600 dpi gains nothing on a label printer.
  static constexpr qint64 maxPictureBytes = 64 * 1024 * 1024;
  // An SVG image may nest its elements this deep, hold this many elements,
  // attributes and texts, and give one element this many attributes.
  static constexpr int maxSvgDepth = 128;
  static constexpr qint64 maxSvgNodes = 100000;
  static constexpr int maxSvgAttributes = 256;

  // What the object shows: its size, and the part of it on the label, both
  // in the object's own (unturned) frame, in report units.
  struct Frame {
    QSizeF object;
    QRectF visible;
  };

  // Bytes read by their content, whatever name or type they came with: a PNG
  // or JPEG decoded whole, or an SVG checked (with every picture inside it)
  // and parsed. problem() says why not, when it cannot be. Sets Qt's bound
  // for decoded images (process-wide) to maxPictureBytes.
  LayoutImage(const QByteArray& bytes, PictureBudget& budget);
  // A GdkPixdata serialisation, checked whole and decoded.
  static LayoutImage fromPixdata(const QByteArray& bytes, PictureBudget& budget);
  LayoutImage(LayoutImage&&) noexcept;
  LayoutImage& operator=(LayoutImage&&) noexcept;
  ~LayoutImage();

  bool isNull() const { return !m_problem.isEmpty(); }
  // Why there is no picture, as it follows "the image ... ".
  const QString& problem() const { return m_problem; }

  // The picture for Frame: a PNG or JPEG cut to the visible part, or an SVG
  // drawn for it, at 600 dpi or less. A null image, and problem(), when the
  // budget has not its pixels left.
  QImage picture(const Frame& frame, PictureBudget& budget);

 private:
  LayoutImage() = default;
  void decodeRaster(const QByteArray& bytes, PictureBudget& budget);
  void parseSvg(const QByteArray& bytes, PictureBudget& budget);
  QImage drawSvg(const Frame& frame, PictureBudget& budget);
  QImage cut(const Frame& frame, PictureBudget& budget);
  void fail(const QString& problem);

  QImage m_whole;
  std::unique_ptr<QSvgRenderer> m_svg;
  qint64 m_svgNodes = 0;
  QString m_problem;
};

}  // namespace guias

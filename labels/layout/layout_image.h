#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace guias {

// The pictures of a layout's image objects, decoded within bounds: a PNG, a
// JPEG or an SVG file (or SVG text embedded in the document), or an embedded
// GdkPixdata. Only the part of an object that lies on the label is decoded
// into its picture.
class LayoutImage {
 public:
  // A file an image object names may be this large.
  static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
  // A picture may take this much memory decoded (4 bytes a pixel): a picture
  // larger than the label at 600 dpi gains nothing on a label printer.
  static constexpr qint64 maxPictureBytes = 64 * 1024 * 1024;
  // An SVG image may nest its elements this deep, and hold this many.
  static constexpr int maxSvgDepth = 128;
  static constexpr qint64 maxSvgNodes = 100000;

  // What the object shows: its size, and the part of it on the label, both
  // in the object's own (unturned) frame, in report units.
  struct Frame {
    QSizeF object;
    QRectF visible;
  };

  // The picture of Bytes for Frame: a PNG or JPEG cut to the visible part,
  // or an SVG drawn for the visible part at 600 dpi (less when that would
  // pass maxPictureBytes). A null image and problem() when it cannot be.
  // Sets Qt's bound for decoded images (process-wide) to maxPictureBytes, so
  // that pictures inside an SVG are held to it too.
  LayoutImage(const QByteArray& bytes, const Frame& frame);
  // The picture of a GdkPixdata serialisation, cut to the visible part.
  static LayoutImage fromPixdata(const QByteArray& bytes, const Frame& frame);

  const QImage& picture() const { return m_picture; }
  // Why there is no picture, as it follows "the image ... ".
  const QString& problem() const { return m_problem; }

 private:
  LayoutImage() = default;
  void decodeRaster(const QByteArray& bytes, const Frame& frame);
  void drawSvg(const QByteArray& bytes, const Frame& frame);
  void cut(QImage whole, const Frame& frame);
  void fail(const QString& problem);

  QImage m_picture;
  QString m_problem;
};

}  // namespace guias

#pragma once

#include "platform/canvas.h"

#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRegion>
#include <QTransform>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QRawFont;
class QPaintDevice;

namespace guias {

// The canvas over a QPainter, for any paint device: a QImage, a QPdfWriter, a
// QPrinter. The device's own resolution is the canvas's; a canvas made for a
// printer is marked as such (the page drawing leaves its clipping alone).
class QtCanvas final : public Canvas {
 public:
  // Begins a painter of its own on Device; it ends when the canvas goes.
  explicit QtCanvas(QPaintDevice& device, bool printer = false);
  // Draws through a painter that is already active (on a printer between pages,
  // say); the painter stays the caller's.
  explicit QtCanvas(QPainter& painter, bool printer = false);
  ~QtCanvas() override;

  int pixelsPerInchX() const override;
  int pixelsPerInchY() const override;
  bool isPrinter() const override { return m_printer; }
  bool isMetafile() const override;
  std::unique_ptr<Canvas> createMeasuringCanvas() const override;

  void fillRect(const QRect& r, const QColor& color) override;
  void polygon(const QPolygon& points, const QColor& color) override;
  void fillPath(const QPainterPath& path, const QColor& color) override;
  void fillRects(const std::vector<ColoredRect>& rects) override;
  void polygons(const std::vector<ColoredPolygon>& shapes) override;

  void stretchDraw(const QRect& r, const QImage& picture) override;

  void saveClip() override;
  void restoreClip() override;
  void intersectClipRect(const QRect& r) override;
  bool rectVisible(const QRect& r) const override;

  void setFont(const CanvasFont& font) override;
  const CanvasFont& font() const override { return m_font; }
  std::vector<int> cumulativeAdvances(const QString& text) override;
  void textOut(int x, int y, const QString& text, const std::vector<int>& advances,
               const QRect* clip = nullptr) override;

  void setTransform(double scaleX, double scaleY, double dx, double dy) override;
  void resetTransform() override;

  QPainter& painter() { return *m_painter; }

 private:
  explicit QtCanvas(std::unique_ptr<QImage> image);
  void applyClip();
  // The device area of a rectangle of picture cells under the transform.
  QRectF mapCells(const QRectF& cells) const;
  // Fills a device area: on a raster device the pixels whose centres lie in
  // it, as the rasteriser would pick them, without a path.
  void fillDevice(const QRectF& area, const QColor& color);
  // The pixels fillDevice fills for Area on a raster device.
  static QRect pixelCells(const QRectF& area);
  // The image whose pixels fills may write themselves, the painter drawing
  // on it as it stands (no transform, no translucency, at most a
  // rectangular clip); null when fills go through the painter.
  QImage* directImage() const;
  // The device pixels that direct fills may touch: the image within the clip.
  QRect directBounds(const QImage& image) const;
  // Whether text in Font goes out as glyph images of our own (large glyphs,
  // upright, on a raster device) rather than through Qt.
  bool drawsGlyphImages(const QRawFont& font) const;
  // Draws Glyphs at Positions (in the painter's coordinates, on the baseline).
  void drawGlyphImages(const QRawFont& font, const QList<quint32>& glyphs, const QList<QPointF>& positions);

  std::unique_ptr<QImage> m_ownedImage;
  std::unique_ptr<QPainter> m_ownedPainter;
  QPainter* m_painter;
  QPaintDevice* m_device;
  bool m_printer;
  bool m_raster;
  QTransform m_transform;  // applied by the canvas itself, not left on the painter
  CanvasFont m_font;
  std::optional<QRegion> m_clip;  // device pixels; none = the whole device
  std::vector<std::optional<QRegion>> m_savedClips;
};

}  // namespace guias

#pragma once

#include "platform/canvas.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <optional>
#include <vector>

namespace guias {

// A canvas that draws nothing and remembers every call, with the device
// coordinates that the transform in force gave it. Text is measured with the
// real fonts (as the Qt canvas measures), so layouts match the ones printed.
class RecordingCanvas : public Canvas {
 public:
  struct Fill {
    QRect rect;     // as asked, in the units of the moment
    QRectF device;  // on the device
    QColor color;
  };
  struct Polygon {
    QPolygon points;
    QRectF deviceCells;  // the device area its pixel cells cover (bounding box)
    QColor color;
  };
  struct Path {
    QPainterPath path;  // on the device
    QColor color;
  };
  struct Text {
    QPoint at;
    QPointF deviceAt;
    QString text;
    std::vector<int> advances;
    std::optional<QRect> clip;
    CanvasFont font;
    QTransform transform;
  };

  explicit RecordingCanvas(int ppiX = 96, int ppiY = 96, bool printer = false, QSize deviceSize = QSize(4000, 4000));

  int pixelsPerInchX() const override { return m_ppiX; }
  int pixelsPerInchY() const override { return m_ppiY; }
  bool isPrinter() const override { return m_printer; }
  bool isMetafile() const override { return m_metafile; }
  std::unique_ptr<Canvas> createMeasuringCanvas() const override;

  void fillRect(const QRect& r, const QColor& color) override;
  void polygon(const QPolygon& points, const QColor& color) override;
  void fillPath(const QPainterPath& path, const QColor& color) override;
  void stretchDraw(const QRect& r, const QImage& picture) override;
  void saveClip() override;
  void restoreClip() override;
  void intersectClipRect(const QRect& r) override;
  bool rectVisible(const QRect& r) const override;
  void setFont(const CanvasFont& font) override { m_font = font; }
  const CanvasFont& font() const override { return m_font; }
  std::vector<int> cumulativeAdvances(const QString& text) override;
  void textOut(int x, int y, const QString& text, const std::vector<int>& advances,
               const QRect* clip = nullptr) override;
  void setTransform(double scaleX, double scaleY, double dx, double dy) override;
  void resetTransform() override { m_transform = QTransform(); }

  void setMetafile(bool metafile) { m_metafile = metafile; }
  const std::vector<Fill>& fills() const { return m_fills; }
  const std::vector<Polygon>& polygons() const { return m_polygons; }
  const std::vector<Path>& paths() const { return m_paths; }
  const std::vector<Text>& texts() const { return m_texts; }
  const std::vector<QRect>& pictures() const { return m_pictures; }
  // The clipping region now in force (none: the whole device).
  const std::optional<QRect>& clip() const { return m_clip; }
  int clipDepth() const { return static_cast<int>(m_savedClips.size()); }
  // Every rectangle the clipping was narrowed to, in order.
  const std::vector<QRect>& clipRects() const { return m_clipRects; }
  void clear();

 private:
  int m_ppiX, m_ppiY;
  bool m_printer;
  bool m_metafile = false;
  QSize m_deviceSize;
  CanvasFont m_font;
  QTransform m_transform;
  std::optional<QRect> m_clip;  // a rectangle is all the page drawing needs
  std::vector<std::optional<QRect>> m_savedClips;
  std::vector<QRect> m_clipRects;
  std::vector<Fill> m_fills;
  std::vector<Polygon> m_polygons;
  std::vector<Path> m_paths;
  std::vector<Text> m_texts;
  std::vector<QRect> m_pictures;
};

}  // namespace guias

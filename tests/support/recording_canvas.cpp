/*
 * Each drawing call appends a record that holds both the arguments as given and their mapping
 * through the current transform. Clipping is kept as one optional rectangle with a stack of saved
 * ones. Text is measured with the real metrics of the current font. clear empties the drawing
 * records and the list of clip rectangles, but leaves the clip in force, its stack, the font and
 * the transform as they are.
 */
#include "tests/support/recording_canvas.h"

#include "platform/canvas_font.h"

namespace guias {

RecordingCanvas::RecordingCanvas(int ppiX, int ppiY, bool printer, QSize deviceSize)
    : m_ppiX(ppiX), m_ppiY(ppiY), m_printer(printer), m_deviceSize(deviceSize) {}

std::unique_ptr<Canvas> RecordingCanvas::createMeasuringCanvas() const {
  // The measuring canvas is always a 600 ppi screen canvas of one pixel, whatever this canvas's
  // own resolution.
  return std::make_unique<RecordingCanvas>(600, 600, false, QSize(1, 1));
}

void RecordingCanvas::fillRect(const QRect& r, const QColor& color) {
  const QRectF exact(r.left(), r.top(), r.width(), r.height());
  m_fills.push_back({r, m_transform.mapRect(exact), color});
}

void RecordingCanvas::polygon(const QPolygon& points, const QColor& color) {
  // QPolygon's bounding rectangle counts pixel cells, so a QRectF of the same width and height
  // covers those cells on the device.
  const QRect b = points.boundingRect();
  const QRectF cells(b.left(), b.top(), b.width(), b.height());
  m_polygons.push_back({points, m_transform.mapRect(cells), color});
}

void RecordingCanvas::fillPath(const QPainterPath& path, const QColor& color) {
  m_paths.push_back({m_transform.map(path), color});
}

void RecordingCanvas::stretchDraw(const QRect& r, const QImage&) { m_pictures.push_back(r); }

void RecordingCanvas::saveClip() { m_savedClips.push_back(m_clip); }

void RecordingCanvas::restoreClip() {
  // An unmatched restore does nothing rather than popping an empty stack.
  if (m_savedClips.empty()) return;
  m_clip = m_savedClips.back();
  m_savedClips.pop_back();
}

void RecordingCanvas::intersectClipRect(const QRect& r) {
  m_clipRects.push_back(r);
  // With no clip yet the first rectangle becomes the clip; later ones narrow it, and a disjoint
  // one leaves an empty rectangle.
  m_clip = m_clip ? m_clip->intersected(r) : r;
}

bool RecordingCanvas::rectVisible(const QRect& r) const {
  // Without a clip the whole device, from the origin to deviceSize, is visible; the rectangle is
  // tested in the units given, not through the transform.
  return r.intersects(m_clip ? *m_clip : QRect(QPoint(0, 0), m_deviceSize));
}

std::vector<int> RecordingCanvas::cumulativeAdvances(const QString& text) {
  return CanvasFontMetrics(m_font).cumulativeAdvances(text);
}

void RecordingCanvas::textOut(int x, int y, const QString& text, const std::vector<int>& advances, const QRect* clip) {
  // Each text keeps the font and transform of the moment, so a test can check how it was drawn
  // without replaying earlier calls.
  m_texts.push_back({QPoint(x, y), m_transform.map(QPointF(x, y)), text, advances,
                     clip ? std::optional<QRect>(*clip) : std::nullopt, m_font, m_transform});
}

void RecordingCanvas::setTransform(double scaleX, double scaleY, double dx, double dy) {
  m_transform = QTransform(scaleX, 0, 0, scaleY, dx, dy);
}

void RecordingCanvas::clear() {
  m_fills.clear();
  m_polygons.clear();
  m_paths.clear();
  m_texts.clear();
  m_pictures.clear();
  m_clipRects.clear();
}

}  // namespace guias

/*
 * Draws the canvas's primitives through a QPainter while keeping its own transform and clip, which
 * it applies per draw rather than leaving them on the painter. Rectangles, and polygons that are
 * their bounding rectangle's corners, become device areas mapped by m_transform; on raster devices
 * these areas snap to the pixels whose centres they cover. Batches of opaque rectangles on a plain
 * QImage are written straight into its pixels by fillOpaqueRects, and the batch is flushed
 * whenever a translucent rectangle or another polygon must go through the painter, so drawing
 * order holds. Text is laid out by CanvasFontMetrics and drawn as one glyph run, or as glyph
 * images when large upright text lands on a raster device.
 */
#include "platform/qt/qt_canvas.h"

#include "platform/canvas_font.h"
#include "platform/qt/glyph_images.h"
#include "platform/qt/opaque_fill.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <cmath>

namespace guias {

namespace {

// Only QImage and QPixmap devices count as raster; a null device and any other device type do not.
bool isRaster(const QPaintDevice* device) {
  return device && (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap);
}

// Points that are the four corners of their bounding rectangle, in any order:
// a rectangle, filled with its outline as its cells taken whole.
std::optional<QRect> cornerCells(const QPolygon& points) {
  // Duplicates pass: four copies of one point give a single cell.
  if (points.size() != 4) return std::nullopt;
  const QRect bounds = points.boundingRect();
  for (const QPoint& p : points) {
    const bool corner =
        (p.x() == bounds.left() || p.x() == bounds.right()) && (p.y() == bounds.top() || p.y() == bounds.bottom());
    if (!corner) return std::nullopt;
  }
  // The QRect's inclusive right and bottom make it one cell wider and taller than the span of the
  // points: corners (0,0) and (5,3) give a 6 x 4 rectangle.
  return bounds;
}

}  // namespace

// The painter is owned here and ended by the destructor.
QtCanvas::QtCanvas(QPaintDevice& device, bool printer)
    : m_ownedPainter(std::make_unique<QPainter>(&device)),
      m_painter(m_ownedPainter.get()),
      m_device(&device),
      m_printer(printer),
      m_raster(isRaster(&device)) {}

// The device comes from the painter, so it is null when the painter is inactive.
QtCanvas::QtCanvas(QPainter& painter, bool printer)
    : m_painter(&painter), m_device(painter.device()), m_printer(printer), m_raster(isRaster(m_device)) {}

// m_ownedImage is declared before m_ownedPainter, so the image outlives the painter that draws on
// it.
QtCanvas::QtCanvas(std::unique_ptr<QImage> image)
    : m_ownedImage(std::move(image)),
      m_ownedPainter(std::make_unique<QPainter>(m_ownedImage.get())),
      m_painter(m_ownedPainter.get()),
      m_device(m_ownedImage.get()),
      m_printer(false),
      m_raster(true) {}

QtCanvas::~QtCanvas() {
  if (m_ownedPainter && m_ownedPainter->isActive()) m_ownedPainter->end();
}

// 96 is used only when there is no device.
int QtCanvas::pixelsPerInchX() const { return m_device ? m_device->logicalDpiX() : 96; }
int QtCanvas::pixelsPerInchY() const { return m_device ? m_device->logicalDpiY() : 96; }

bool QtCanvas::isMetafile() const { return m_device && m_device->devType() == QInternal::Picture; }

std::unique_ptr<Canvas> QtCanvas::createMeasuringCanvas() const {
  auto image = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
  // 600 / 0.0254 is about 23622.05, rounded to 23622 dots per metre, which reports as 600 dpi for
  // measuring.
  const int dotsPerMeter = qRound(600 / 0.0254);
  image->setDotsPerMeterX(dotsPerMeter);
  image->setDotsPerMeterY(dotsPerMeter);
  return std::unique_ptr<Canvas>(new QtCanvas(std::move(image)));
}

QRectF QtCanvas::mapCells(const QRectF& cells) const { return m_transform.mapRect(cells); }

QRect QtCanvas::pixelCells(const QRectF& area) {
  // Pixel i has its centre at i + 0.5 and is filled when left <= i + 0.5 < right: for 1.2..3.7
  // this gives ceil(0.7) = 1 to ceil(3.2) = 4, so pixels 1 to 3. For 1.6..1.9 it gives 2 to 2,
  // which is empty.
  const int left = static_cast<int>(std::ceil(area.left() - 0.5));
  const int top = static_cast<int>(std::ceil(area.top() - 0.5));
  const int right = static_cast<int>(std::ceil(area.right() - 0.5));
  const int bottom = static_cast<int>(std::ceil(area.bottom() - 0.5));
  return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : QRect();
}

void QtCanvas::fillDevice(const QRectF& area, const QColor& color) {
  // Other devices get the fractional area unchanged.
  if (!m_raster) {
    m_painter->fillRect(area, color);
    return;
  }
  const QRect cells = pixelCells(area);
  if (!cells.isEmpty()) m_painter->fillRect(cells, color);
}

QImage* QtCanvas::directImage() const {
  // The canvas maps cells itself, so any world transform on the painter means its fills would not
  // land where direct writes put them.
  if (!m_raster || m_device->devType() != QInternal::Image || !m_painter->isActive()) return nullptr;
  auto* image = static_cast<QImage*>(m_device);
  const bool plain = m_painter->worldTransform().isIdentity() && m_painter->opacity() == 1.0 &&
                     m_painter->compositionMode() == QPainter::CompositionMode_SourceOver;
  // A single rectangle is the only clip that directBounds describes exactly; a clip on the painter
  // that the canvas did not set is unknown.
  const bool clipKnown = !m_painter->hasClipping() || (m_clip && m_clip->rectCount() <= 1);
  return plain && clipKnown && fillsOpaqueRects(*image) ? image : nullptr;
}

QRect QtCanvas::directBounds(const QImage& image) const {
  // m_clip exists whenever the painter clips, because directImage has already checked it.
  return m_painter->hasClipping() ? m_clip->boundingRect().intersected(image.rect()) : image.rect();
}

void QtCanvas::fillRect(const QRect& r, const QColor& color) {
  if (r.isEmpty()) return;
  // Width and height are used rather than right and bottom, so the area covers the last cell
  // whole.
  fillDevice(mapCells(QRectF(r.left(), r.top(), r.width(), r.height())), color);
}

void QtCanvas::polygon(const QPolygon& points, const QColor& color) {
  if (points.isEmpty()) return;
  // The one-unit outline widens the shape by half a unit on every side; in
  // pixel cells that is the corners' cells taken whole.
  if (const std::optional<QRect> cells = cornerCells(points)) {
    fillDevice(mapCells(QRectF(*cells)), color);
    return;
  }
  // Other shapes are filled and stroked with a one-unit square pen around points moved to cell
  // centres, which gives the same half-unit widening.
  m_painter->save();
  m_painter->setTransform(m_transform);
  m_painter->setPen(QPen(color, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  m_painter->setBrush(color);
  m_painter->drawPolygon(QPolygonF(points).translated(0.5, 0.5));
  m_painter->restore();
}

void QtCanvas::fillRects(const std::vector<ColoredRect>& rects) {
  QImage* image = directImage();
  if (!image) {
    Canvas::fillRects(rects);
    return;
  }
  // Direct writes are kept inside the image and the clip.
  const QRect bounds = directBounds(*image);
  std::vector<ColoredRect> pixels;
  pixels.reserve(rects.size());
  for (const ColoredRect& r : rects) {
    if (r.rect.isEmpty()) continue;
    if (r.color.alpha() != 255) {
      // Pending opaque rectangles are written first, so the translucent one lands over them in
      // order.
      fillOpaqueRects(*image, pixels);
      pixels.clear();
      fillRect(r.rect, r.color);
      continue;
    }
    const QRect cells = pixelCells(mapCells(QRectF(r.rect))).intersected(bounds);
    if (!cells.isEmpty()) pixels.push_back({cells, r.color});
  }
  fillOpaqueRects(*image, pixels);
}

void QtCanvas::polygons(const std::vector<ColoredPolygon>& shapes) {
  std::vector<ColoredRect> rects;
  rects.reserve(shapes.size());
  for (const ColoredPolygon& shape : shapes) {
    // Rectangle-shaped polygons are batched; any other polygon first flushes the batch so that
    // later shapes still cover earlier ones.
    const std::optional<QRect> cells = shape.points.isEmpty() ? std::nullopt : cornerCells(shape.points);
    if (cells) {
      rects.push_back({*cells, shape.color});
    } else {
      fillRects(rects);
      rects.clear();
      polygon(shape.points, shape.color);
    }
  }
  fillRects(rects);
}

void QtCanvas::fillPath(const QPainterPath& path, const QColor& color) {
  if (path.isEmpty()) return;
  m_painter->save();
  m_painter->setTransform(m_transform);
  // Antialiasing is off and the fill is odd-even, whatever the path's own rule.
  m_painter->setRenderHint(QPainter::Antialiasing, false);
  QPainterPath oddEven = path;
  oddEven.setFillRule(Qt::OddEvenFill);
  m_painter->fillPath(oddEven, color);
  m_painter->restore();
}

void QtCanvas::stretchDraw(const QRect& r, const QImage& picture) {
  if (r.isEmpty() || picture.isNull()) return;
  // The picture is scaled to the mapped area without pixel snapping.
  m_painter->drawImage(mapCells(QRectF(r)), picture);
}

void QtCanvas::applyClip() {
  if (m_clip)
    m_painter->setClipRegion(*m_clip);
  else
    m_painter->setClipping(false);
}

// A saved none restores the unclipped device.
void QtCanvas::saveClip() { m_savedClips.push_back(m_clip); }

void QtCanvas::restoreClip() {
  // A restore without a matching save is ignored.
  if (m_savedClips.empty()) return;
  m_clip = m_savedClips.back();
  m_savedClips.pop_back();
  applyClip();
}

void QtCanvas::intersectClipRect(const QRect& r) {
  // The rectangle is in device pixels and is not mapped by m_transform; the first call makes the
  // clip.
  m_clip = m_clip ? m_clip->intersected(r) : QRegion(r);
  applyClip();
}

bool QtCanvas::rectVisible(const QRect& r) const {
  if (m_clip) return m_clip->intersects(r);
  // Without a clip the device's size bounds visibility; with no device nothing is visible.
  return m_device && r.intersects(QRect(0, 0, m_device->width(), m_device->height()));
}

void QtCanvas::setFont(const CanvasFont& font) { m_font = font; }

std::vector<int> QtCanvas::cumulativeAdvances(const QString& text) {
  return CanvasFontMetrics(m_font).cumulativeAdvances(text);
}

void QtCanvas::textOut(int x, int y, const QString& text, const std::vector<int>& advances, const QRect* clip) {
  if (text.isEmpty()) return;
  const CanvasFontMetrics metrics(m_font);
  std::vector<int> own;
  std::vector<quint32> glyphs;
  metrics.layout(text, own, glyphs);
  // The caller's advances are used only when they give one step per UTF-16 unit of the layout.
  const std::vector<int>& step = advances.size() == own.size() ? advances : own;

  m_painter->save();
  // Set before the transform, so the clip is in device pixels and narrows any clip already on the
  // painter.
  if (clip) m_painter->setClipRect(*clip, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  m_painter->setTransform(m_transform);
  m_painter->translate(x, y);
  // Orientation is in tenths of a degree counter-clockwise: 900 rotates by -90.
  if (m_font.orientation != 0) m_painter->rotate(-m_font.orientation / 10.0);
  m_painter->setPen(m_font.color);
  m_painter->setFont(metrics.font());

  // y is the top of the text, so glyphs sit at the ascent below it.
  const double baseline = metrics.ascent();
  QList<quint32> runGlyphs;
  QList<QPointF> runPositions;
  double pen = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    // Glyph 0 is a character the font lacks; it goes to drawText, and a surrogate pair is drawn
    // once, from its high half.
    if (glyphs[i] != 0) {
      runGlyphs.append(glyphs[i]);
      runPositions.append(QPointF(pen, baseline));
    } else if (!text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate()) {
      m_painter->drawText(QPointF(pen, baseline), text.mid(i, pair ? 2 : 1));
    }
    // The pen moves for every unit, low surrogates included.
    pen += step[i];
  }
  // Underline and strike-out rule out glyph images, so only the glyph run draws them.
  if (!runGlyphs.isEmpty() && drawsGlyphImages(metrics.rawFont())) {
    drawGlyphImages(metrics.rawFont(), runGlyphs, runPositions);
  } else if (!runGlyphs.isEmpty()) {
    QGlyphRun run;
    run.setRawFont(metrics.rawFont());
    run.setGlyphIndexes(runGlyphs);
    run.setPositions(runPositions);
    run.setUnderline(m_font.underline);
    run.setStrikeOut(m_font.strikeOut);
    m_painter->drawGlyphRun(QPointF(0, 0), run);
  }
  m_painter->restore();
}

namespace {

// Qt draws glyphs above this many pixels as outlines rather than from its cache.
constexpr double largestCachedGlyph = 64;
// Glyphs above this many pixels go back to outlines: a glyph image grows with
// the square of its size (a 1000 pt text at 600 dpi would take some 300 MB a
// glyph), and text that large is rare enough on a label for its speed not to count.
constexpr double largestGlyphImage = 1024;

}  // namespace

bool QtCanvas::drawsGlyphImages(const QRawFont& font) const {
  const QTransform& t = m_painter->transform();
  // Upright means scaling only, positive and equal on both axes.
  const bool upright = t.type() <= QTransform::TxScale && t.m11() > 0 && qFuzzyCompare(t.m11(), t.m22());
  return m_raster && upright && !m_font.underline && !m_font.strikeOut &&
         font.pixelSize() * t.m11() > largestCachedGlyph && font.pixelSize() * t.m11() <= largestGlyphImage;
}

void QtCanvas::drawGlyphImages(const QRawFont& font, const QList<quint32>& glyphs, const QList<QPointF>& positions) {
  const QTransform t = m_painter->transform();
  QRawFont onDevice = font;
  // Glyphs are rendered at device size, with the transform reset so they are not scaled again.
  onDevice.setPixelSize(font.pixelSize() * t.m11());
  const QRgb color = m_font.color.rgba();
  m_painter->resetTransform();
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const GlyphImages::Glyph glyph = GlyphImages::get(onDevice, glyphs[i], color);
    // Glyphs without an image, such as blanks, draw nothing.
    if (glyph.image.isNull()) continue;
    const QPointF pen = t.map(positions[i]);
    m_painter->drawImage(QPoint(qRound(pen.x()), qRound(pen.y())) + glyph.offset, glyph.image);
  }
  // The painter's transform is put back for the caller's restore.
  m_painter->setTransform(t);
}

void QtCanvas::setTransform(double scaleX, double scaleY, double dx, double dy) {
  // Only scale and offset are possible; the transform is stored and applied by each draw.
  m_transform = QTransform(scaleX, 0, 0, scaleY, dx, dy);
}

void QtCanvas::resetTransform() { m_transform = QTransform(); }

}  // namespace guias

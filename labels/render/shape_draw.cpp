/*
 * Draws shape, line and picture views, each in the same order: beginDraw maps the view to a device
 * rectangle, the background comes first, then the object, then the frame on top. Rectangle
 * outlines and lines along an axis are filled rectangles of whole pixels; ellipses and slanted
 * lines are filled painter paths. Each axis converts the line width to pixels with its own scale.
 */
#include "labels/render/shape_draw.h"

#include "labels/render/view_draw.h"
#include "labels/template/line_view.h"
#include "labels/template/picture_view.h"
#include "labels/template/shape_view.h"
#include "platform/canvas.h"
#include "units/units.h"

#include <QLineF>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>

namespace guias {

namespace {

// A line's width on the device along one axis: whole pixels, at least one.
int pixelWidth(double lineWidth, double scale) { return std::max(1, roundToInt(lineWidth * scale)); }

// A zero or negative width, or the colour clNone, means no line is drawn at all.
bool drawsLine(double lineWidth, Color color) { return lineWidth > 0 && color != clNone; }

// The four sides centred on the edges of State's rectangle; the top and
// bottom sides run over the corners.
void drawBoxLine(const ShapeView& view, const ViewDrawState& s) {
  // Example: line width 1.5 at scale 2 gives wx 3; the left side then covers L-1..L+1 and the
  // right side R-1..R+1, so each edge sits in the middle of its line.
  const int wx = pixelWidth(view.lineWidth, s.scaleX());
  const int wy = pixelWidth(view.lineWidth, s.scaleY());
  const int left = s.rect().left - wx / 2;
  const int top = s.rect().top - wy / 2;
  const int right = s.rect().right - wx / 2 + wx;  // exclusive
  const int bottom = s.rect().bottom - wy / 2 + wy;
  const QColor color = toQColor(view.lineColor);
  Canvas& canvas = s.canvas();
  // The top and bottom bars take the full width; the two side bars fit between them (height less 2
  // * wy), so no corner pixel is painted twice.
  canvas.fillRect(QRect(left, top, right - left, wy), color);
  canvas.fillRect(QRect(left, bottom - wy, right - left, wy), color);
  canvas.fillRect(QRect(left, top + wy, wx, bottom - top - 2 * wy), color);
  canvas.fillRect(QRect(right - wx, top + wy, wx, bottom - top - 2 * wy), color);
}

// The ring between the ellipses through the outer and the inner edges of the line.
void drawEllipseLine(const ShapeView& view, const ViewDrawState& s) {
  // Kept as doubles so that halving an odd pixel width keeps its half pixel.
  const double wx = pixelWidth(view.lineWidth, s.scaleX());
  const double wy = pixelWidth(view.lineWidth, s.scaleY());
  const QRectF bounds(s.rect().toQRect());
  QPainterPath ring;
  ring.addEllipse(bounds.adjusted(-wx / 2, -wy / 2, wx / 2, wy / 2));
  const QRectF inner = bounds.adjusted(wx / 2, wy / 2, -wx / 2, -wy / 2);
  // A line as thick as the shape leaves no inner ellipse, and the outer one is filled solid;
  // otherwise the inner ellipse, under the path's default odd-even fill rule, cuts the hole of the
  // ring.
  if (inner.width() > 0 && inner.height() > 0) ring.addEllipse(inner);
  s.canvas().fillPath(ring, toQColor(view.lineColor));
}

void drawFill(const ShapeView& view, const ViewDrawState& s) {
  // clNone means no fill; the background is still drawn.
  if (view.fillColor == clNone) return;
  if (view.shape == ShapeKind::Rectangle) {
    s.canvas().fillRect(s.rect().toQRect(), toQColor(view.fillColor));
    return;
  }
  // Every shape other than Rectangle is filled as the ellipse inscribed in the bounds.
  QPainterPath inside;
  inside.addEllipse(QRectF(s.rect().toQRect()));
  s.canvas().fillPath(inside, toQColor(view.fillColor));
}

}  // namespace

void drawShapeView(const ShapeView& view, Canvas& canvas, const DeviceMapping& mapping) {
  const ViewDrawState state = beginDraw(view, canvas, mapping);
  drawBackground(view.color, state);
  drawFill(view, state);
  if (drawsLine(view.lineWidth, view.lineColor)) {
    if (view.shape == ShapeKind::Rectangle)
      drawBoxLine(view, state);
    else
      drawEllipseLine(view, state);
  }
  drawFrame(view.frame, state);
}

void drawLineView(const LineView& view, Canvas& canvas, const DeviceMapping& mapping) {
  const ViewDrawState s = beginDraw(view, canvas, mapping);
  const DeviceRect& r = s.rect();
  drawBackground(view.color, s);
  if (drawsLine(view.lineWidth, view.lineColor)) {
    const QColor color = toQColor(view.lineColor);
    // A flat line takes its thickness from scaleY and is centred on the top edge; min and abs keep
    // the rectangle valid when right lies left of left.
    if (r.height() == 0) {
      const int w = pixelWidth(view.lineWidth, mapping.scaleY);
      canvas.fillRect(QRect(std::min(r.left, r.right), r.top - w / 2, std::abs(r.width()), w), color);
    } else if (r.width() == 0) {
      const int w = pixelWidth(view.lineWidth, mapping.scaleX);
      canvas.fillRect(QRect(r.left - w / 2, std::min(r.top, r.bottom), w, std::abs(r.height())), color);
    } else {
      // A rising line runs from bottom-left to top-right, otherwise from top-left to bottom-right.
      const QLineF path =
          view.rising ? QLineF(r.left, r.bottom, r.right, r.top) : QLineF(r.left, r.top, r.right, r.bottom);
      QPainterPath line(path.p1());
      line.lineTo(path.p2());
      QPainterPathStroker stroker;
      // The stroke width averages both scales, at least 1: width 1 at scales 2 and 4 gives 3
      // pixels.
      stroker.setWidth(std::max(1.0, view.lineWidth * (mapping.scaleX + mapping.scaleY) / 2));
      stroker.setCapStyle(Qt::FlatCap);
      canvas.fillPath(stroker.createStroke(line), color);
    }
  }
  drawFrame(view.frame, s);
}

void drawPictureView(const PictureView& view, Canvas& canvas, const DeviceMapping& mapping) {
  const ViewDrawState s = beginDraw(view, canvas, mapping);
  drawBackground(view.color, s);
  // Brings any angle into 0..359, so -90 becomes 270.
  const int degrees = ((view.rotation % 360) + 360) % 360;
  // Example: 130 degrees gives (175 / 90) % 4 * 90 = 90; 320 gives 365 / 90 = 4, which wraps to 0.
  const int quarter = (degrees + 45) / 90 % 4 * 90;  // the nearest quarter turn
  // Qt turns clockwise on a y-down device.
  const QImage turned = quarter == 0 ? view.picture : view.picture.transformed(QTransform().rotate(-quarter));
  canvas.stretchDraw(s.rect().toQRect(), turned);
  drawFrame(view.frame, s);
}

}  // namespace guias

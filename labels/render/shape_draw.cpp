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

bool drawsLine(double lineWidth, Color color) { return lineWidth > 0 && color != clNone; }

// The four sides centred on the edges of State's rectangle; the top and
// bottom sides run over the corners.
void drawBoxLine(const ShapeView& view, const ViewDrawState& s) {
  const int wx = pixelWidth(view.lineWidth, s.m_scaleX);
  const int wy = pixelWidth(view.lineWidth, s.m_scaleY);
  const int left = s.m_x - wx / 2;
  const int top = s.m_y - wy / 2;
  const int right = s.m_x1 - wx / 2 + wx;  // exclusive
  const int bottom = s.m_y1 - wy / 2 + wy;
  const QColor color = toQColor(view.lineColor);
  Canvas& canvas = *s.m_canvas;
  canvas.fillRect(QRect(left, top, right - left, wy), color);
  canvas.fillRect(QRect(left, bottom - wy, right - left, wy), color);
  canvas.fillRect(QRect(left, top + wy, wx, bottom - top - 2 * wy), color);
  canvas.fillRect(QRect(right - wx, top + wy, wx, bottom - top - 2 * wy), color);
}

// The ring between the ellipses through the outer and the inner edges of the line.
void drawEllipseLine(const ShapeView& view, const ViewDrawState& s) {
  const double wx = pixelWidth(view.lineWidth, s.m_scaleX);
  const double wy = pixelWidth(view.lineWidth, s.m_scaleY);
  const QRectF bounds(s.m_x, s.m_y, s.m_dx, s.m_dy);
  QPainterPath ring;
  ring.addEllipse(bounds.adjusted(-wx / 2, -wy / 2, wx / 2, wy / 2));
  const QRectF inner = bounds.adjusted(wx / 2, wy / 2, -wx / 2, -wy / 2);
  if (inner.width() > 0 && inner.height() > 0) ring.addEllipse(inner);
  s.m_canvas->fillPath(ring, toQColor(view.lineColor));
}

void drawFill(const ShapeView& view, const ViewDrawState& s) {
  if (view.fillColor == clNone) return;
  if (view.shape == ShapeKind::Rectangle) {
    s.m_canvas->fillRect(s.rect().toQRect(), toQColor(view.fillColor));
    return;
  }
  QPainterPath inside;
  inside.addEllipse(QRectF(s.m_x, s.m_y, s.m_dx, s.m_dy));
  s.m_canvas->fillPath(inside, toQColor(view.fillColor));
}

}  // namespace

void drawShapeView(const ShapeView& view, Canvas& canvas, double scaleX, double scaleY, double offsetX,
                   double offsetY) {
  const ViewDrawState state = beginDraw(view, canvas, scaleX, scaleY, offsetX, offsetY);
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

void drawLineView(const LineView& view, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) {
  const ViewDrawState s = beginDraw(view, canvas, scaleX, scaleY, offsetX, offsetY);
  drawBackground(view.color, s);
  if (drawsLine(view.lineWidth, view.lineColor)) {
    const QColor color = toQColor(view.lineColor);
    if (s.m_dy == 0) {
      const int w = pixelWidth(view.lineWidth, scaleY);
      canvas.fillRect(QRect(std::min(s.m_x, s.m_x1), s.m_y - w / 2, std::abs(s.m_dx), w), color);
    } else if (s.m_dx == 0) {
      const int w = pixelWidth(view.lineWidth, scaleX);
      canvas.fillRect(QRect(s.m_x - w / 2, std::min(s.m_y, s.m_y1), w, std::abs(s.m_dy)), color);
    } else {
      const QLineF path = view.rising ? QLineF(s.m_x, s.m_y1, s.m_x1, s.m_y) : QLineF(s.m_x, s.m_y, s.m_x1, s.m_y1);
      QPainterPath line(path.p1());
      line.lineTo(path.p2());
      QPainterPathStroker stroker;
      stroker.setWidth(std::max(1.0, view.lineWidth * (scaleX + scaleY) / 2));
      stroker.setCapStyle(Qt::FlatCap);
      canvas.fillPath(stroker.createStroke(line), color);
    }
  }
  drawFrame(view.frame, s);
}

void drawPictureView(const PictureView& view, Canvas& canvas, double scaleX, double scaleY, double offsetX,
                     double offsetY) {
  const ViewDrawState s = beginDraw(view, canvas, scaleX, scaleY, offsetX, offsetY);
  drawBackground(view.color, s);
  const int degrees = ((view.rotation % 360) + 360) % 360;
  const int quarter = (degrees + 45) / 90 % 4 * 90;  // the nearest quarter turn
  // Qt turns clockwise on a y-down device.
  const QImage turned = quarter == 0 ? view.picture : view.picture.transformed(QTransform().rotate(-quarter));
  canvas.stretchDraw(s.rect().toQRect(), turned);
  drawFrame(view.frame, s);
}

}  // namespace guias

/*
 * Maps a view's bounds from report units to a device rectangle, then paints the view's background
 * and frame into it. beginDraw and beginDrawRect build a ViewDrawState that holds the canvas, the
 * mapping, the rounded rectangle and the frame width. drawBackground and drawFrame read only that
 * state, so each state must have been built for the canvas it is painted on. The drop shadow is
 * taken off the rectangle here and painted later in the strip it leaves.
 */
#include "labels/render/view_draw.h"

#include "platform/canvas.h"
#include "units/units.h"

#include <QRectF>
#include <algorithm>

namespace guias {

ViewDrawState beginDrawRect(const QRectF& bounds, const Frame& frame, Canvas& canvas, const DeviceMapping& mapping) {
  const double scaleX = mapping.scaleX;
  const double scaleY = mapping.scaleY;
  // Each edge is mapped and rounded on its own, rather than rounding the width. An edge shared by
  // two views therefore lands on the same pixel for both. Example: left 10.4 and width 10.4 at
  // scale 1 give left 10 and right 21 (20.8 rounded), so the width is 11.
  DeviceRect r{roundToInt(bounds.left() * scaleX + mapping.offsetX), roundToInt(bounds.top() * scaleY + mapping.offsetY),
               roundToInt((bounds.left() + bounds.width()) * scaleX + mapping.offsetX),
               roundToInt((bounds.top() + bounds.height()) * scaleY + mapping.offsetY)};
  // The shadow is cut from the right and bottom in device pixels. Example: shadowWidth 2 at scale
  // 3 takes 6 pixels off each.
  if (frame.dropShadow) {
    r.right -= roundToInt(frame.shadowWidth * scaleX);
    r.bottom -= roundToInt(frame.shadowWidth * scaleY);
  }
  // The frame width is scaled by the horizontal factor only.
  return ViewDrawState(canvas, mapping, r, roundToInt(frame.width * scaleX));
}

ViewDrawState beginDraw(const View& view, Canvas& canvas, const DeviceMapping& mapping) {
  return beginDrawRect(QRectF(view.absLeft(), view.absTop(), view.width(), view.height()), view.frame, canvas,
                       mapping);
}

void drawBackground(Color color, const ViewDrawState& state) {
  // toQColor has no meaning for clNone, so clNone must leave the canvas untouched here.
  if (color == clNone) return;
  state.canvas().fillRect(state.rect().toQRect(), toQColor(color));
}

void drawFrame(const Frame& frame, const ViewDrawState& s) {
  Canvas& canvas = s.canvas();
  const DeviceRect& r = s.rect();
  if (frame.dropShadow && frame.shadowColor != clNone) {
    const int sx = roundToInt(frame.shadowWidth * s.scaleX());
    const int sy = roundToInt(frame.shadowWidth * s.scaleY());
    const QColor shadow = toQColor(frame.shadowColor);
    // Since right and bottom are excluded, r.right and r.bottom are the first pixels outside the
    // rectangle. The strips start sy down and sx across, so together they form an offset L-shaped
    // shadow.
    canvas.fillRect(QRect(r.right, r.top + sy, sx, r.height()), shadow);
    canvas.fillRect(QRect(r.left + sx, r.bottom, r.width(), sy), shadow);
  }
  // The frame's own colour and its scaled width gate all four sides. A width that rounds to 0
  // draws no lines, even though each side then uses its own colour and width.
  if (!frame.typ || frame.color == clNone || s.frameWidth() <= 0) return;
  // Lines centred on the edges, in each side's own colour and width.
  auto line = [&](const FrameLine& side, bool vertical, int at, int from, int to) {
    if (side.color == clNone) return;
    // A side is never thinner than 1 pixel. Vertical lines take their thickness from scaleX and
    // horizontal lines from scaleY.
    const int w = std::max(1, roundToInt(side.width * (vertical ? s.scaleX() : s.scaleY())));
    // This centres the line on the edge. Example: w 3 at 10 covers 9 to 11, and w 4 covers 8 to
    // 11.
    const int start = at - w / 2;
    canvas.fillRect(vertical ? QRect(start, from, w, to - from) : QRect(from, start, to - from, w),
                    toQColor(side.color));
  };
  // Sides are painted left, right, top, bottom, so a later side paints over the corners it shares
  // with an earlier one.
  if (frame.typ & FrameType::Left) line(frame.leftLine, true, r.left, r.top, r.bottom);
  if (frame.typ & FrameType::Right) line(frame.rightLine, true, r.right, r.top, r.bottom);
  if (frame.typ & FrameType::Top) line(frame.topLine, false, r.top, r.left, r.right);
  if (frame.typ & FrameType::Bottom) line(frame.bottomLine, false, r.bottom, r.left, r.right);
}

}  // namespace guias

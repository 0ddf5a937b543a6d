#include "labels/render/view_draw.h"

#include "labels/render/barcode_draw.h"
#include "labels/render/memo_draw.h"
#include "labels/render/shape_draw.h"
#include "labels/template/barcode_view.h"
#include "labels/template/line_view.h"
#include "labels/template/memo_view.h"
#include "labels/template/picture_view.h"
#include "labels/template/shape_view.h"
#include "platform/canvas.h"
#include "units/units.h"

namespace guias {

namespace {}  // namespace

ViewDrawState beginDrawRect(double absLeft, double absTop, double width, double height, const Frame& frame,
                            Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) {
  ViewDrawState s;
  s.m_canvas = &canvas;
  s.m_scaleX = scaleX;
  s.m_scaleY = scaleY;
  s.m_offsetX = offsetX;
  s.m_offsetY = offsetY;
  s.m_x = roundToInt(absLeft * scaleX + offsetX);
  s.m_y = roundToInt(absTop * scaleY + offsetY);
  s.m_x1 = roundToInt((absLeft + width) * scaleX + offsetX);
  s.m_y1 = roundToInt((absTop + height) * scaleY + offsetY);
  if (frame.dropShadow) {
    s.m_x1 -= roundToInt(frame.shadowWidth * scaleX);
    s.m_y1 -= roundToInt(frame.shadowWidth * scaleY);
  }
  s.m_dx = s.m_x1 - s.m_x;
  s.m_dy = s.m_y1 - s.m_y;
  s.m_frameWidth = roundToInt(frame.width * scaleX);
  return s;
}

ViewDrawState beginDraw(const View& view, Canvas& canvas, double scaleX, double scaleY, double offsetX,
                        double offsetY) {
  return beginDrawRect(view.absLeft(), view.absTop(), view.width(), view.height(), view.frame, canvas, scaleX, scaleY,
                       offsetX, offsetY);
}

void drawBackground(Color color, const ViewDrawState& state) {
  if (color == clNone) return;
  state.m_canvas->fillRect(state.rect().toQRect(), toQColor(color));
}

void drawFrame(const Frame& frame, const ViewDrawState& s) {
  Canvas& canvas = *s.m_canvas;
  if (frame.dropShadow && frame.shadowColor != clNone) {
    const int sx = roundToInt(frame.shadowWidth * s.m_scaleX);
    const int sy = roundToInt(frame.shadowWidth * s.m_scaleY);
    const QColor shadow = toQColor(frame.shadowColor);
    canvas.fillRect(QRect(s.m_x1, s.m_y + sy, sx, s.m_dy), shadow);
    canvas.fillRect(QRect(s.m_x + sx, s.m_y1, s.m_dx, sy), shadow);
  }
  if (!frame.typ || frame.color == clNone || s.m_frameWidth <= 0) return;
  // Lines centred on the edges, in each side's own colour and width.
  auto line = [&](const FrameLine& side, bool vertical, int at, int from, int to) {
    if (side.color == clNone) return;
    const int w = std::max(1, roundToInt(side.width * (vertical ? s.m_scaleX : s.m_scaleY)));
    const int start = at - w / 2;
    canvas.fillRect(vertical ? QRect(start, from, w, to - from) : QRect(from, start, to - from, w),
                    toQColor(side.color));
  };
  if (frame.typ & FrameType::Left) line(frame.leftLine, true, s.m_x, s.m_y, s.m_y1);
  if (frame.typ & FrameType::Right) line(frame.rightLine, true, s.m_x1, s.m_y, s.m_y1);
  if (frame.typ & FrameType::Top) line(frame.topLine, false, s.m_y, s.m_x, s.m_x1);
  if (frame.typ & FrameType::Bottom) line(frame.bottomLine, false, s.m_y1, s.m_x, s.m_x1);
}

void drawView(View& view, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY,
              const ViewDrawContext& context) {
  if (auto* memo = dynamic_cast<CustomMemoView*>(&view)) {
    drawMemo(*memo, canvas, scaleX, scaleY, offsetX, offsetY, context);
  } else if (auto* barCode = dynamic_cast<BarcodeView*>(&view)) {
    drawBarCodeView(*barCode, canvas, scaleX, scaleY, offsetX, offsetY, context.isPrinting);
  } else if (auto* shape = dynamic_cast<ShapeView*>(&view)) {
    drawShapeView(*shape, canvas, scaleX, scaleY, offsetX, offsetY);
  } else if (auto* line = dynamic_cast<LineView*>(&view)) {
    drawLineView(*line, canvas, scaleX, scaleY, offsetX, offsetY);
  } else if (auto* picture = dynamic_cast<PictureView*>(&view)) {
    drawPictureView(*picture, canvas, scaleX, scaleY, offsetX, offsetY);
  } else {
    ViewDrawState state = beginDraw(view, canvas, scaleX, scaleY, offsetX, offsetY);
    state.m_isPrinting = context.isPrinting;
    drawBackground(view.color, state);
    drawFrame(view.frame, state);
  }
}

}  // namespace guias

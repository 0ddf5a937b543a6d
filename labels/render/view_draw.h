#pragma once

#include "labels/render/device_rect.h"
#include "labels/render/render_context.h"
#include "labels/template/view.h"

namespace guias {

class Canvas;

// Where a view lands on the device for one drawing, worked out by beginDraw:
// its rectangle (right and bottom excluded) and the frame's line width in
// device pixels, with the canvas and the mapping it was worked out for.
class ViewDrawState {
 public:
  ViewDrawState(Canvas& canvas, const DeviceMapping& mapping, const DeviceRect& rect, int frameWidth)
      : m_canvas(&canvas), m_mapping(mapping), m_rect(rect), m_frameWidth(frameWidth) {}

  Canvas& canvas() const { return *m_canvas; }
  const DeviceMapping& mapping() const { return m_mapping; }
  double scaleX() const { return m_mapping.scaleX; }
  double scaleY() const { return m_mapping.scaleY; }
  const DeviceRect& rect() const { return m_rect; }
  int frameWidth() const { return m_frameWidth; }

 private:
  Canvas* m_canvas;
  DeviceMapping m_mapping;
  DeviceRect m_rect;
  int m_frameWidth;
};

// Places View on the device: each edge rounded on its own from the mapped
// absolute position, less the drop shadow.
ViewDrawState beginDraw(const View& view, Canvas& canvas, const DeviceMapping& mapping);
// The same for any rectangle in report units (the page's background picture).
ViewDrawState beginDrawRect(const QRectF& bounds, const Frame& frame, Canvas& canvas, const DeviceMapping& mapping);
// Fills the view's rectangle with its Color, unless that is clNone.
void drawBackground(Color color, const ViewDrawState& state);
// The drop shadow and the frame lines of the sides in Frame.Typ, solid.
void drawFrame(const Frame& frame, const ViewDrawState& state);

// What the drawing of one view needs from the page around it and from its caller.
struct ViewDrawContext {
  const RenderContext& render;
  bool isPrinting = false;
  int totalPages = 1;
  int copyNo = 1;
  double printScale = 1.0;
};

}  // namespace guias

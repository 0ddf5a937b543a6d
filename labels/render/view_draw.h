#pragma once

#include "labels/render/device_rect.h"
#include "labels/template/view.h"

namespace guias {

class Canvas;

// Where a view lands on the device for one drawing, worked out by beginDraw.
struct ViewDrawState {
  Canvas* m_canvas = nullptr;
  double m_scaleX = 1;
  double m_scaleY = 1;
  double m_offsetX = 0;
  double m_offsetY = 0;
  int m_x = 0;
  int m_y = 0;
  int m_x1 = 0;  // exclusive
  int m_y1 = 0;  // exclusive
  int m_dx = 0;
  int m_dy = 0;
  int m_frameWidth = 0;
  bool m_isPrinting = false;

  DeviceRect rect() const { return {m_x, m_y, m_x1, m_y1}; }
};

// Places View on the device: each edge rounded on its own from the scaled
// absolute position, less the drop shadow.
ViewDrawState beginDraw(const View& view, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY);
// The same for any rectangle in report units (the page's background picture).
ViewDrawState beginDrawRect(double absLeft, double absTop, double width, double height, const Frame& frame,
                            Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY);
// Fills the view's rectangle with its Color, unless that is clNone.
void drawBackground(Color color, const ViewDrawState& state);
// The drop shadow and the frame lines of the sides in Frame.Typ, solid.
void drawFrame(const Frame& frame, const ViewDrawState& state);

// What the drawing of one view needs from the page around it.
struct ViewDrawContext {
  bool isPrinting = false;
  int totalPages = 1;
  int copyNo = 1;
  double printScale = 1.0;
};

// Draws any view in its own way: memos through the text drawer, barcodes
// through their symbol generators, shapes, lines and pictures as themselves,
// other views as background and frame.
void drawView(View& view, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY,
              const ViewDrawContext& context);

}  // namespace guias

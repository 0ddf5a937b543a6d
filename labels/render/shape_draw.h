#pragma once

#include "labels/render/render_context.h"

namespace guias {

class Canvas;
class LineView;
class PictureView;
class ShapeView;

// The drawing of the plain graphic objects: background, the object itself,
// frame. Lines keep whole device pixels where they run along an axis: a line
// of any width is at least one pixel wide, as frame lines are.

// The fill over the bounds, then the line centred on the bounds' edge.
void drawShapeView(const ShapeView& view, Canvas& canvas, const DeviceMapping& mapping);
// The line from corner to corner, centred on that path, its ends cut square.
void drawLineView(const LineView& view, Canvas& canvas, const DeviceMapping& mapping);
// The picture, turned, stretched into the bounds.
void drawPictureView(const PictureView& view, Canvas& canvas, const DeviceMapping& mapping);

}  // namespace guias

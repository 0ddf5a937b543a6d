#pragma once

#include "labels/render/render_context.h"
#include "labels/render/view_draw.h"

#include <QString>

namespace guias {

class Canvas;
class View;

// Draws any view in its own way: memos through the text drawer, barcodes
// through their symbol generators, shapes, lines and pictures as themselves,
// other views as background and frame. Answers the problem met (the error
// text of a barcode drawn as that text), else empty.
QString drawView(const View& view, Canvas& canvas, const DeviceMapping& mapping, const ViewDrawContext& context);

}  // namespace guias

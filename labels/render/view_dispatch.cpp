/*
 * Sends a view to the drawer for its kind by trying dynamic casts in turn, and returns a barcode's
 * problem text, else an empty string.
 */
#include "labels/render/view_dispatch.h"

#include "labels/render/barcode_draw.h"
#include "labels/render/memo_draw.h"
#include "labels/render/shape_draw.h"
#include "labels/template/barcode_view.h"
#include "labels/template/line_view.h"
#include "labels/template/memo_view.h"
#include "labels/template/picture_view.h"
#include "labels/template/shape_view.h"

namespace guias {

QString drawView(const View& view, Canvas& canvas, const DeviceMapping& mapping, const ViewDrawContext& context) {
  // The first cast that matches wins, so the order of the tests decides the drawer for any class
  // that matches more than one.
  if (const auto* memo = dynamic_cast<const CustomMemoView*>(&view)) {
    drawMemo(*memo, canvas, mapping, context);
  } else if (const auto* barCode = dynamic_cast<const BarcodeView*>(&view)) {
    // Only the barcode branch returns text; every other branch falls through to the empty result.
    return drawBarCodeView(*barCode, canvas, mapping);
  } else if (const auto* shape = dynamic_cast<const ShapeView*>(&view)) {
    drawShapeView(*shape, canvas, mapping);
  } else if (const auto* line = dynamic_cast<const LineView*>(&view)) {
    drawLineView(*line, canvas, mapping);
  } else if (const auto* picture = dynamic_cast<const PictureView*>(&view)) {
    drawPictureView(*picture, canvas, mapping);
  } else {
    // A view of any other kind draws only its background and frame.
    const ViewDrawState state = beginDraw(view, canvas, mapping);
    drawBackground(view.color, state);
    drawFrame(view.frame, state);
  }
  return {};
}

}  // namespace guias

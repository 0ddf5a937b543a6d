#pragma once

#include "labels/render/device_rect.h"
#include "labels/render/render_context.h"
#include "labels/render/view_draw.h"
#include "labels/template/memo_view.h"

#include <QStringList>

namespace guias {

class Canvas;

// The rectangle the memo's text is laid out in: the view's rectangle less the
// gaps and, on framed sides, half the frame line.
DeviceRect memoTextRect(const CustomMemoView& memo, const ViewDrawState& state);

// The memo's lines with the draw-time substitutions made where the memo's own
// text says them (memo.macros; never inside a value the fill put there):
// "[TOTALPAGES#]" becomes totalPages and "[COPYNAME#]" the variable
// "CopyName<copyNo>" (nothing when there is none), both matched ignoring case.
QStringList expandedMemo(const CustomMemoView& memo, int totalPages, int copyNo, const Variables& variables);

// Draws the memo: background and frame, then its text (substituted when it
// allows expressions) through the context's text drawer.
void drawMemo(const CustomMemoView& memo, Canvas& canvas, const DeviceMapping& mapping,
              const ViewDrawContext& context);

}  // namespace guias

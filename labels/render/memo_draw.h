#pragma once

#include "labels/render/device_rect.h"
#include "labels/render/view_draw.h"
#include "labels/template/memo_view.h"

namespace guias {

class Canvas;

// The rectangle the memo's text is laid out in: the view's rectangle less the
// gaps and, on framed sides, half the frame line.
DeviceRect memoTextRect(const CustomMemoView& memo, const ViewDrawState& state);

// Draw-time substitutions: "[TOTALPAGES#]" becomes totalPages and
// "[COPYNAME#]" the process-wide variable "copyName<copyNo>" (nothing when
// there is none), both matched ignoring case. The text changes only when
// something was replaced.
void extractMacros(CustomMemoView& memo, int totalPages, int copyNo);

// Draws the memo: substitutions, background and frame, then its text through
// the shared text drawer, under the drawer's lock.
void drawMemo(CustomMemoView& memo, Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY,
              const ViewDrawContext& context);

}  // namespace guias

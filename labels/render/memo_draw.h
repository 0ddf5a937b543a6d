#pragma once

#include "labels/render/device_rect.h"
#include "labels/render/view_draw.h"
#include "labels/template/memo_view.h"

class TCanvas;

// The rectangle the memo's text is laid out in: the view's rectangle less the
// gaps and, on framed sides, half the frame line.
TDeviceRect MemoTextRect(const TfrxCustomMemoView& Memo, const TViewDrawState& State);

// Draw-time substitutions: "[TOTALPAGES#]" becomes TotalPages and
// "[COPYNAME#]" the process-wide variable "CopyName<CopyNo>" (nothing when
// there is none), both matched ignoring case. The text changes only when
// something was replaced.
void ExtractMacros(TfrxCustomMemoView& Memo, int TotalPages, int CopyNo);

// Draws the memo: substitutions, background and frame, then its text through
// the shared text drawer, under the drawer's lock.
void DrawMemo(TfrxCustomMemoView& Memo, TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX,
              double OffsetY, const TViewDrawContext& Context);

#pragma once

#include "labels/render/device_rect.h"
#include "labels/template/view.h"

class TCanvas;

// Where a view lands on the device for one drawing, worked out by BeginDraw.
struct TViewDrawState {
  TCanvas* FCanvas = nullptr;
  double FScaleX = 1;
  double FScaleY = 1;
  double FOffsetX = 0;
  double FOffsetY = 0;
  int FX = 0;
  int FY = 0;
  int FX1 = 0;  // exclusive
  int FY1 = 0;  // exclusive
  int FDX = 0;
  int FDY = 0;
  int FFrameWidth = 0;
  bool FIsPrinting = false;

  TDeviceRect Rect() const { return {FX, FY, FX1, FY1}; }
};

// Places View on the device: each edge rounded on its own from the scaled
// absolute position, less the drop shadow.
TViewDrawState BeginDraw(const TfrxView& View, TCanvas& Canvas, double ScaleX, double ScaleY,
                         double OffsetX, double OffsetY);
// The same for any rectangle in report units (the page's background picture).
TViewDrawState BeginDrawRect(double AbsLeft, double AbsTop, double Width, double Height,
                             const TfrxFrame& Frame, TCanvas& Canvas, double ScaleX, double ScaleY,
                             double OffsetX, double OffsetY);
// Fills the view's rectangle with its Color, unless that is clNone.
void DrawBackground(TColor Color, const TViewDrawState& State);
// The drop shadow and the frame lines of the sides in Frame.Typ, solid.
void DrawFrame(const TfrxFrame& Frame, const TViewDrawState& State);

// What the drawing of one view needs from the page around it.
struct TViewDrawContext {
  bool IsPrinting = false;
  int TotalPages = 1;
  int CopyNo = 1;
  double PrintScale = 1.0;
};

// Draws any view in its own way: memos through the text drawer, barcodes
// through the symbol generator, other views as background and frame.
void DrawView(TfrxView& View, TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX,
              double OffsetY, const TViewDrawContext& Context);

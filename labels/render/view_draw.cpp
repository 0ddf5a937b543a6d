#include "labels/render/view_draw.h"

#include "labels/render/barcode_draw.h"
#include "labels/render/memo_draw.h"
#include "labels/template/barcode_view.h"
#include "labels/template/memo_view.h"
#include "labels/template/units.h"
#include "platform/canvas.h"

namespace {

int Round(double X) { return static_cast<int>(RoundHalfEven(X)); }

}  // namespace

TViewDrawState BeginDrawRect(double AbsLeft, double AbsTop, double Width, double Height,
                             const TfrxFrame& Frame, TCanvas& Canvas, double ScaleX, double ScaleY,
                             double OffsetX, double OffsetY) {
  TViewDrawState S;
  S.FCanvas = &Canvas;
  S.FScaleX = ScaleX;
  S.FScaleY = ScaleY;
  S.FOffsetX = OffsetX;
  S.FOffsetY = OffsetY;
  S.FX = Round(AbsLeft * ScaleX + OffsetX);
  S.FY = Round(AbsTop * ScaleY + OffsetY);
  S.FX1 = Round((AbsLeft + Width) * ScaleX + OffsetX);
  S.FY1 = Round((AbsTop + Height) * ScaleY + OffsetY);
  if (Frame.DropShadow) {
    S.FX1 -= Round(Frame.ShadowWidth * ScaleX);
    S.FY1 -= Round(Frame.ShadowWidth * ScaleY);
  }
  S.FDX = S.FX1 - S.FX;
  S.FDY = S.FY1 - S.FY;
  S.FFrameWidth = Round(Frame.Width * ScaleX);
  return S;
}

TViewDrawState BeginDraw(const TfrxView& View, TCanvas& Canvas, double ScaleX, double ScaleY,
                         double OffsetX, double OffsetY) {
  return BeginDrawRect(View.AbsLeft(), View.AbsTop(), View.Width(), View.Height(), View.Frame, Canvas,
                       ScaleX, ScaleY, OffsetX, OffsetY);
}

void DrawBackground(TColor Color, const TViewDrawState& State) {
  if (Color == clNone) return;
  State.FCanvas->FillRect(State.Rect().ToQRect(), ToQColor(Color));
}

void DrawFrame(const TfrxFrame& Frame, const TViewDrawState& S) {
  TCanvas& Canvas = *S.FCanvas;
  if (Frame.DropShadow && Frame.ShadowColor != clNone) {
    const int SX = Round(Frame.ShadowWidth * S.FScaleX);
    const int SY = Round(Frame.ShadowWidth * S.FScaleY);
    const QColor Shadow = ToQColor(Frame.ShadowColor);
    Canvas.FillRect(QRect(S.FX1, S.FY + SY, SX, S.FDY), Shadow);
    Canvas.FillRect(QRect(S.FX + SX, S.FY1, S.FDX, SY), Shadow);
  }
  if (!Frame.Typ || Frame.Color == clNone || S.FFrameWidth <= 0) return;
  // Lines centred on the edges, in each side's own colour and width.
  auto Line = [&](const TfrxFrameLine& Side, bool Vertical, int At, int From, int To) {
    if (Side.Color == clNone) return;
    const int W = std::max(1, Round(Side.Width * (Vertical ? S.FScaleX : S.FScaleY)));
    const int Start = At - W / 2;
    Canvas.FillRect(Vertical ? QRect(Start, From, W, To - From) : QRect(From, Start, To - From, W),
                    ToQColor(Side.Color));
  };
  if (Frame.Typ & ftLeft) Line(Frame.LeftLine, true, S.FX, S.FY, S.FY1);
  if (Frame.Typ & ftRight) Line(Frame.RightLine, true, S.FX1, S.FY, S.FY1);
  if (Frame.Typ & ftTop) Line(Frame.TopLine, false, S.FY, S.FX, S.FX1);
  if (Frame.Typ & ftBottom) Line(Frame.BottomLine, false, S.FY1, S.FX, S.FX1);
}

void DrawView(TfrxView& View, TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX,
              double OffsetY, const TViewDrawContext& Context) {
  if (auto* Memo = dynamic_cast<TfrxCustomMemoView*>(&View)) {
    DrawMemo(*Memo, Canvas, ScaleX, ScaleY, OffsetX, OffsetY, Context);
  } else if (auto* BarCode = dynamic_cast<TfrxBarCodeView*>(&View)) {
    DrawBarCodeView(*BarCode, Canvas, ScaleX, ScaleY, OffsetX, OffsetY, Context.IsPrinting);
  } else {
    TViewDrawState State = BeginDraw(View, Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    State.FIsPrinting = Context.IsPrinting;
    DrawBackground(View.Color, State);
    DrawFrame(View.Frame, State);
  }
}

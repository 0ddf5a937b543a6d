#include "labels/render/memo_draw.h"

#include "labels/render/draw_text.h"
#include "labels/template/units.h"
#include "labels/template/variables.h"

#include <mutex>

namespace {

int Round(double X) { return static_cast<int>(RoundHalfEven(X)); }

// Replaces every Macro in Line, ignoring case, with Value; the search goes on
// behind the inserted text.
bool ReplaceAll(QString& Line, const QString& Macro, const QString& Value) {
  bool Replaced = false;
  qsizetype From = 0;
  for (;;) {
    const qsizetype At = Line.indexOf(Macro, From, Qt::CaseInsensitive);
    if (At < 0) return Replaced;
    Line.replace(At, Macro.size(), Value);
    From = At + Value.size();
    Replaced = true;
  }
}

// The drawer's lock, released however the drawing ends.
class TDrawTextLock {
public:
  explicit TDrawTextLock(TfrxDrawText& Drawer) : FDrawer(Drawer) { FDrawer.Lock(); }
  ~TDrawTextLock() { FDrawer.Unlock(); }
  TDrawTextLock(const TDrawTextLock&) = delete;
  TDrawTextLock& operator=(const TDrawTextLock&) = delete;

private:
  TfrxDrawText& FDrawer;
};

}  // namespace

TDeviceRect MemoTextRect(const TfrxCustomMemoView& Memo, const TViewDrawState& S) {
  const double W = Memo.Frame.Width;
  const TfrxFrameTypes Typ = Memo.Frame.Typ;
  TDeviceRect R;
  R.Left = S.FX + Round(Memo.GapX * S.FScaleX);
  if (Typ & ftLeft) R.Left += Round((S.FScaleX * W - 1) / 2);
  R.Top = S.FY + Round(Memo.GapY * S.FScaleY);
  if (Typ & ftTop) R.Top += Round((S.FScaleY * W - 1) / 2);
  R.Right = S.FX1 - Round(Memo.GapX * S.FScaleX) + 1;
  if (Typ & ftRight) R.Right -= Round(S.FScaleX * W / 2);
  R.Bottom = S.FY1 - Round(Memo.GapY * S.FScaleY) + 1;
  if (Typ & ftBottom) R.Bottom -= Round(S.FScaleY * W / 2);
  return R;
}

void ExtractMacros(TfrxCustomMemoView& Memo, int TotalPages, int CopyNo) {
  QStringList Lines = Memo.Memo;
  bool Changed = false;
  const std::optional<QVariant> CopyName =
      frxGlobalVariables().Find(QStringLiteral("CopyName") + QString::number(CopyNo));
  const QString CopyNameText = CopyName ? CopyName->toString() : QString();
  for (QString& Line : Lines) {
    Changed |= ReplaceAll(Line, QStringLiteral("[TOTALPAGES#]"), QString::number(TotalPages));
    Changed |= ReplaceAll(Line, QStringLiteral("[COPYNAME#]"), CopyNameText);
  }
  if (Changed) Memo.Memo = Lines;
}

void DrawMemo(TfrxCustomMemoView& Memo, TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX,
              double OffsetY, const TViewDrawContext& Context) {
  if (Memo.AllowExpressions) ExtractMacros(Memo, Context.TotalPages, Context.CopyNo);

  TfrxDrawText& Drawer = frxDrawText();
  TDrawTextLock Lock(Drawer);
  Drawer.UseMeasuringCanvasOf(Canvas);
  Drawer.SetFont(Memo.Font());
  Drawer.SetOptions(Memo.WordWrap, Memo.AllowHTMLTags, Memo.RTLReading, Memo.WordBreak, Memo.Clipped,
                    Memo.Wysiwyg, Memo.Rotation);
  Drawer.SetGaps(Memo.ParagraphGap, Memo.CharSpacing, Memo.LineSpacing);
  const TDeviceRect Scaled = MemoTextRect(Memo, BeginDraw(Memo, Canvas, ScaleX, ScaleY, OffsetX, OffsetY));
  const TDeviceRect Original = MemoTextRect(Memo, BeginDraw(Memo, Canvas, 1, 1, 0, 0));
  const double PrintScale = Context.IsPrinting ? Context.PrintScale : 1.0;
  Drawer.SetDimensions(ScaleX, ScaleY, PrintScale, Original, Scaled);
  Drawer.SetText(Memo.Memo);
  Drawer.SetParaBreaks(Memo.FirstParaBreak, Memo.LastParaBreak);

  TViewDrawState State = BeginDraw(Memo, Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  State.FIsPrinting = Context.IsPrinting;
  DrawBackground(Memo.Color, State);
  DrawFrame(Memo.Frame, State);
  Drawer.DrawText(Canvas, Memo.HAlign, Memo.VAlign);
}

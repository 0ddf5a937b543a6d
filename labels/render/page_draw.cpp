#include "labels/render/page_draw.h"

#include "labels/render/view_draw.h"
#include "labels/template/page.h"
#include "labels/template/preview_pages.h"
#include "labels/template/units.h"
#include "platform/canvas.h"

#include <utility>

namespace {

int Round(double X) { return static_cast<int>(RoundHalfEven(X)); }

// Restores the canvas's clipping however the drawing ends.
class TClipGuard {
public:
  explicit TClipGuard(TCanvas* Canvas) : FCanvas(Canvas) {
    if (FCanvas) FCanvas->SaveClip();
  }
  ~TClipGuard() {
    if (FCanvas) FCanvas->RestoreClip();
  }
  TClipGuard(const TClipGuard&) = delete;
  TClipGuard& operator=(const TClipGuard&) = delete;

private:
  TCanvas* FCanvas;
};

// Every object under Parent, depth first, a parent before its children.
void CollectObjects(const TfrxComponent& Parent, std::vector<TfrxComponent*>& Objects) {
  for (TfrxComponent* Child : Parent.Objects()) {
    Objects.push_back(Child);
    CollectObjects(*Child, Objects);
  }
}

bool VisibleOn(const TfrxView& View, const TCanvas& Canvas, double ScaleX, double ScaleY, double OffsetX,
               double OffsetY) {
  if (Canvas.IsMetafile()) return true;
  const double Left = View.AbsLeft();
  const double Top = View.AbsTop();
  const TDeviceRect Area{Round(Left * ScaleX) - 20, Round(Top * ScaleY) - 20,
                         Round((Left + View.Width()) * ScaleX) + 20, Round((Top + View.Height()) * ScaleY) + 20};
  return Canvas.RectVisible(Area.ToQRect().translated(Round(OffsetX), Round(OffsetY)));
}

}  // namespace

void DrawReportPage(const TfrxReportPage& Page, TCanvas& Canvas, double ScaleX, double ScaleY,
                    double OffsetX, double OffsetY, bool IsPrinting) {
  if (!Page.BackPictureVisible || (IsPrinting && !Page.BackPicturePrintable)) return;
  const double Width = (Page.PaperWidth() - Page.LeftMargin - Page.RightMargin) * UnitsPerMm;
  const double Height = (Page.PaperHeight() - Page.TopMargin - Page.BottomMargin) * UnitsPerMm;
  TViewDrawState State =
      BeginDrawRect(0, 0, Width, Height, Page.Frame, Canvas, ScaleX, ScaleY,
                    OffsetX + ScaleX * Page.LeftMargin * UnitsPerMm, OffsetY + ScaleY * Page.TopMargin * UnitsPerMm);
  State.FIsPrinting = IsPrinting;
  DrawBackground(Page.Color, State);
  if (!Page.BackPicture.isNull()) Canvas.StretchDraw(State.Rect().ToQRect(), Page.BackPicture);
  DrawFrame(Page.Frame, State);
}

void DrawPage(TfrxPreviewPages& Pages, int Index, TCanvas& Canvas, double ScaleX, double ScaleY,
              double OffsetX, double OffsetY) {
  std::unique_ptr<TfrxReportPage> Page = Pages.GetPage(Index);
  if (!Page) return;
  // The page is our own copy, so swapping its margins touches nothing else.
  if (Page->MirrorMargins && Index % 2 == 1) std::swap(Page->LeftMargin, Page->RightMargin);

  const bool Printer = Canvas.IsPrinter();
  // A printer clips to its paper itself; other canvases are narrowed to it here.
  TClipGuard Clip(Printer ? nullptr : &Canvas);
  if (!Printer) {
    const TDeviceRect Paper{Round(OffsetX), Round(OffsetY),
                            Round(Page->PaperWidth() * UnitsPerMm * ScaleX + OffsetX) - 1,
                            Round(Page->PaperHeight() * UnitsPerMm * ScaleY + OffsetY) - 1};
    Canvas.IntersectClipRect(Paper.ToQRect());
  }
  DrawReportPage(*Page, Canvas, ScaleX, ScaleY, OffsetX, OffsetY, Printer);

  OffsetX += Page->LeftMargin * UnitsPerMm * ScaleX;
  OffsetY += Page->TopMargin * UnitsPerMm * ScaleY;

  TViewDrawContext Context;
  Context.IsPrinting = Printer;
  Context.TotalPages = Pages.GetCount();
  Context.CopyNo = Pages.CopyNo;
  Context.PrintScale = Pages.PrintScale;
  std::vector<TfrxComponent*> Objects;
  CollectObjects(*Page, Objects);
  for (TfrxComponent* Object : Objects) {
    auto* View = dynamic_cast<TfrxView*>(Object);
    if (!View) continue;  // bands draw nothing
    if (!VisibleOn(*View, Canvas, ScaleX, ScaleY, OffsetX, OffsetY)) continue;
    if (Printer && !View->Printable) continue;
    DrawView(*View, Canvas, ScaleX, ScaleY, OffsetX, OffsetY, Context);
  }
}

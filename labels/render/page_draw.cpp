#include "labels/render/page_draw.h"

#include "labels/render/barcode_draw.h"
#include "labels/render/view_draw.h"
#include "labels/template/page.h"
#include "labels/template/preview_pages.h"
#include "platform/canvas.h"
#include "units/units.h"

#include <utility>

namespace guias {

namespace {

// Restores the canvas's clipping however the drawing ends.
class ClipGuard {
 public:
  explicit ClipGuard(Canvas* canvas) : m_canvas(canvas) {
    if (m_canvas) m_canvas->saveClip();
  }
  ~ClipGuard() {
    if (m_canvas) m_canvas->restoreClip();
  }
  ClipGuard(const ClipGuard&) = delete;
  ClipGuard& operator=(const ClipGuard&) = delete;

 private:
  Canvas* m_canvas;
};

// Every object under Parent, depth first, a parent before its children.
void collectObjects(const Component& parent, std::vector<Component*>& objects) {
  for (Component* child : parent.objects()) {
    objects.push_back(child);
    collectObjects(*child, objects);
  }
}

bool visibleOn(const View& view, const Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY) {
  if (canvas.isMetafile()) return true;
  const double left = view.absLeft();
  const double top = view.absTop();
  const DeviceRect area{roundToInt(left * scaleX) - 20, roundToInt(top * scaleY) - 20,
                        roundToInt((left + view.width()) * scaleX) + 20,
                        roundToInt((top + view.height()) * scaleY) + 20};
  return canvas.rectVisible(area.toQRect().translated(roundToInt(offsetX), roundToInt(offsetY)));
}

}  // namespace

void drawReportPage(const ReportPage& page, Canvas& canvas, double scaleX, double scaleY, double offsetX,
                    double offsetY, bool isPrinting) {
  if (!page.backPictureVisible || (isPrinting && !page.backPicturePrintable)) return;
  const double width = (page.paperWidth() - page.leftMargin - page.rightMargin) * unitsPerMm;
  const double height = (page.paperHeight() - page.topMargin - page.bottomMargin) * unitsPerMm;
  ViewDrawState state =
      beginDrawRect(0, 0, width, height, page.frame, canvas, scaleX, scaleY,
                    offsetX + scaleX * page.leftMargin * unitsPerMm, offsetY + scaleY * page.topMargin * unitsPerMm);
  state.m_isPrinting = isPrinting;
  drawBackground(page.color, state);
  if (!page.backPicture.isNull()) canvas.stretchDraw(state.rect().toQRect(), page.backPicture);
  drawFrame(page.frame, state);
}

QStringList drawPage(const PreviewPages& pages, int index, Canvas& canvas, const DeviceMapping& mapping,
                     const RenderContext&) {
  auto& store = const_cast<PreviewPages&>(pages);
  drawPage(store, index, canvas, mapping.scaleX, mapping.scaleY, mapping.offsetX, mapping.offsetY);
  return barcodeErrors(store, index, 1);
}

void drawPage(PreviewPages& pages, int index, Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) {
  std::unique_ptr<ReportPage> page = pages.getPage(index);
  if (!page) return;
  // The page is our own copy, so swapping its margins touches nothing else.
  if (page->mirrorMargins && index % 2 == 1) std::swap(page->leftMargin, page->rightMargin);

  const bool printer = canvas.isPrinter();
  // A printer clips to its paper itself; other canvases are narrowed to it here.
  ClipGuard clip(printer ? nullptr : &canvas);
  if (!printer) {
    const DeviceRect paper{roundToInt(offsetX), roundToInt(offsetY),
                           roundToInt(page->paperWidth() * unitsPerMm * scaleX + offsetX) - 1,
                           roundToInt(page->paperHeight() * unitsPerMm * scaleY + offsetY) - 1};
    canvas.intersectClipRect(paper.toQRect());
  }
  drawReportPage(*page, canvas, scaleX, scaleY, offsetX, offsetY, printer);

  offsetX += page->leftMargin * unitsPerMm * scaleX;
  offsetY += page->topMargin * unitsPerMm * scaleY;

  ViewDrawContext context;
  context.isPrinting = printer;
  context.totalPages = pages.getCount();
  context.copyNo = pages.copyNo;
  context.printScale = pages.printScale;
  std::vector<Component*> objects;
  collectObjects(*page, objects);
  for (Component* object : objects) {
    auto* view = dynamic_cast<View*>(object);
    if (!view) continue;  // bands draw nothing
    if (!visibleOn(*view, canvas, scaleX, scaleY, offsetX, offsetY)) continue;
    if (printer && !view->printable) continue;
    drawView(*view, canvas, scaleX, scaleY, offsetX, offsetY, context);
  }
}

}  // namespace guias

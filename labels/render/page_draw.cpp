#include "labels/render/page_draw.h"

#include "labels/render/text_drawer.h"
#include "labels/render/view_dispatch.h"
#include "labels/render/view_draw.h"
#include "labels/template/page.h"
#include "labels/template/preview_pages.h"
#include "labels/template/variables.h"
#include "platform/canvas.h"
#include "units/units.h"

#include <QRectF>
#include <utility>
#include <vector>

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

bool visibleOn(const View& view, const Canvas& canvas, const DeviceMapping& mapping) {
  if (canvas.isMetafile()) return true;
  const double left = view.absLeft();
  const double top = view.absTop();
  const DeviceRect area{roundToInt(left * mapping.scaleX) - 20, roundToInt(top * mapping.scaleY) - 20,
                        roundToInt((left + view.width()) * mapping.scaleX) + 20,
                        roundToInt((top + view.height()) * mapping.scaleY) + 20};
  return canvas.rectVisible(area.toQRect().translated(roundToInt(mapping.offsetX), roundToInt(mapping.offsetY)));
}

// Where the margins' corner, from which objects stand, lands on the device.
DeviceMapping insideMargins(const ReportPage& page, const DeviceMapping& mapping) {
  DeviceMapping inside = mapping;
  inside.offsetX += page.leftMargin * unitsPerMm * mapping.scaleX;
  inside.offsetY += page.topMargin * unitsPerMm * mapping.scaleY;
  return inside;
}

// Narrows a canvas that is no printer to the paper (a printer clips to it itself).
void clipToPaper(const ReportPage& page, Canvas& canvas, const DeviceMapping& mapping) {
  const DeviceRect paper{roundToInt(mapping.offsetX), roundToInt(mapping.offsetY),
                         roundToInt(page.paperWidth() * unitsPerMm * mapping.scaleX + mapping.offsetX) - 1,
                         roundToInt(page.paperHeight() * unitsPerMm * mapping.scaleY + mapping.offsetY) - 1};
  canvas.intersectClipRect(paper.toQRect());
}

// The views of the page, drawn in order; the problems met, each once.
QStringList drawViews(const ReportPage& page, Canvas& canvas, const DeviceMapping& mapping,
                      const ViewDrawContext& context) {
  QStringList problems;
  std::vector<Component*> objects;
  collectObjects(page, objects);
  for (const Component* object : objects) {
    const auto* view = dynamic_cast<const View*>(object);
    if (!view) continue;  // bands draw nothing
    if (!visibleOn(*view, canvas, mapping)) continue;
    if (context.isPrinting && !view->printable) continue;
    const QString problem = drawView(*view, canvas, mapping, context);
    if (!problem.isEmpty() && !problems.contains(problem)) problems.append(problem);
  }
  return problems;
}

}  // namespace

void drawReportPage(const ReportPage& page, Canvas& canvas, const DeviceMapping& mapping, bool isPrinting) {
  if (!page.backPictureVisible || (isPrinting && !page.backPicturePrintable)) return;
  const double width = (page.paperWidth() - page.leftMargin - page.rightMargin) * unitsPerMm;
  const double height = (page.paperHeight() - page.topMargin - page.bottomMargin) * unitsPerMm;
  // (The order of the products is kept: the rounding of the edges depends on it.)
  const DeviceMapping area{mapping.scaleX, mapping.scaleY,
                           mapping.offsetX + mapping.scaleX * page.leftMargin * unitsPerMm,
                           mapping.offsetY + mapping.scaleY * page.topMargin * unitsPerMm};
  const ViewDrawState state = beginDrawRect(QRectF(0, 0, width, height), page.frame, canvas, area);
  drawBackground(page.color, state);
  if (!page.backPicture.isNull()) canvas.stretchDraw(state.rect().toQRect(), page.backPicture);
  drawFrame(page.frame, state);
}

QStringList drawPage(const PreviewPages& pages, int index, Canvas& canvas, const DeviceMapping& mapping,
                     const RenderContext& render) {
  std::unique_ptr<ReportPage> page = pages.getPage(index);
  if (!page) return {};
  // The page is our own copy, so swapping its margins touches nothing else.
  if (page->mirrorMargins && index % 2 == 1) std::swap(page->leftMargin, page->rightMargin);

  const bool printer = canvas.isPrinter();
  ClipGuard clip(printer ? nullptr : &canvas);
  if (!printer) clipToPaper(*page, canvas, mapping);
  drawReportPage(*page, canvas, mapping, printer);

  const ViewDrawContext context{render, printer, pages.getCount(), pages.copyNo, pages.printScale};
  return drawViews(*page, canvas, insideMargins(*page, mapping), context);
}


}  // namespace guias

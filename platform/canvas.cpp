/*
 * Default implementations built on the pure virtual drawing and measuring calls: text width from
 * cumulative advances, batches drawn item by item, and cumulative advances turned into per-unit
 * ones.
 */
#include "platform/canvas.h"

namespace guias {

int Canvas::textWidth(const QString& text) {
  const std::vector<int> cumulative = cumulativeAdvances(text);
  // Empty text yields no entries, giving 0; otherwise the last prefix is the whole width.
  return cumulative.empty() ? 0 : cumulative.back();
}

void Canvas::fillRects(const std::vector<ColoredRect>& rects) {
  for (const ColoredRect& r : rects) fillRect(r.rect, r.color);
}

void Canvas::polygons(const std::vector<ColoredPolygon>& shapes) {
  for (const ColoredPolygon& shape : shapes) polygon(shape.points, shape.color);
}

std::vector<int> advancesFromCumulative(const std::vector<int>& cumulative) {
  std::vector<int> advances(cumulative.size());
  int previous = 0;
  for (size_t i = 0; i < cumulative.size(); ++i) {
    // Cumulative [7, 14, 14, 20] gives [7, 7, 0, 6]; a 0 marks a unit, such as a surrogate's
    // second half, that adds nothing.
    advances[i] = cumulative[i] - previous;
    previous = cumulative[i];
  }
  return advances;
}

}  // namespace guias

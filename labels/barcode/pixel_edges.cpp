#include "labels/barcode/pixel_edges.h"

#include "units/units.h"

#include <algorithm>

namespace guias {

namespace {

struct Counts {
  int narrow = 0;      // narrow elements
  long wideUnits = 0;  // picture units of all wide elements
  long units = 0;      // picture units of the whole symbol
};

// The fewest pixels a wide element of Units may take beside narrow elements of narrowPixels.
int widePixelsAtLeast(int units, int narrow, int narrowPixels) { return (units * narrowPixels + narrow - 1) / narrow; }

// Whether narrow elements of narrowPixels leave every wide element its least width.
bool fits(const std::vector<int>& widths, int narrow, int pixels, const Counts& counts, int narrowPixels) {
  long needed = static_cast<long>(counts.narrow) * narrowPixels;
  for (const int width : widths)
    if (width != narrow) needed += widePixelsAtLeast(width, narrow, narrowPixels);
  return needed <= pixels;
}

}  // namespace

std::vector<int> pixelEdges(const std::vector<int>& widths, int narrow, int pixels) {
  std::vector<int> edges;
  if (widths.empty() || narrow <= 0 || pixels <= 0) return edges;
  Counts counts;
  for (const int width : widths) {
    counts.units += width;
    if (width == narrow)
      ++counts.narrow;
    else
      counts.wideUnits += width;
  }
  if (counts.units <= 0) return edges;

  const double pixelsPerUnit = static_cast<double>(pixels) / counts.units;
  int narrowPixels = std::max(1, roundToInt(pixelsPerUnit * narrow));
  if (narrowPixels > 1 && !fits(widths, narrow, pixels, counts, narrowPixels)) --narrowPixels;

  // The wide elements share what the narrow ones leave, in proportion to their
  // units: each ends where its share of the accumulated units rounds to.
  const long widePixels = std::max(0L, pixels - static_cast<long>(counts.narrow) * narrowPixels);
  long position = 0;
  long wideUnitsSoFar = 0;
  long wideEnd = 0;
  edges.reserve(widths.size());
  for (const int width : widths) {
    if (width == narrow) {
      position += narrowPixels;
    } else {
      wideUnitsSoFar += width;
      const long share =
          counts.wideUnits > 0 ? roundHalfEven(static_cast<double>(widePixels) * wideUnitsSoFar / counts.wideUnits) : 0;
      const long least = widePixelsAtLeast(width, narrow, narrowPixels);
      const long taken = std::max(share - wideEnd, least);
      wideEnd += taken;
      position += taken;
    }
    edges.push_back(static_cast<int>(position));
  }
  return edges;
}

}  // namespace guias

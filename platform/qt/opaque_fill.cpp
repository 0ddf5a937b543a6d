/*
 * Writes opaque rectangles straight into a 32-bit QImage's pixels. fillOpaqueRects cuts the
 * rectangles, in order, into runs of neighbours with equal top and bottom. fillRun fills each run
 * either in its top row and copies that row down, when rowsMatch finds the rows already equal
 * across the span, or rectangle by rectangle, row by row.
 */
#include "platform/qt/opaque_fill.h"

#include <algorithm>
#include <cstring>

namespace guias {

namespace {

using Run = std::vector<ColoredRect>::const_iterator;

// The image's rows, taken once (QImage::scanLine checks for sharing at every call).
class Rows {
 public:
  // Calls the non-const bits() once, so any sharing is resolved before pixels are written.
  explicit Rows(QImage& image) : m_bits(image.bits()), m_stride(image.bytesPerLine()) {}
  quint32* operator()(int y) const { return reinterpret_cast<quint32*>(m_bits + y * m_stride); }

 private:
  uchar* m_bits;
  qsizetype m_stride;
};

void fillRow(quint32* row, const ColoredRect& r) {
  // rgba() is stored as is; for an opaque colour that value is the same in all three accepted
  // formats.
  std::fill_n(row + r.rect.left(), r.rect.width(), static_cast<quint32>(r.color.rgba()));
}

// The rectangles from Begin on that share its top and bottom.
Run runEnd(Run begin, Run end) {
  // Only adjacent rectangles group, so the order of Rects decides the runs; a run has at least
  // one.
  Run next = begin + 1;
  while (next != end && next->rect.top() == begin->rect.top() && next->rect.bottom() == begin->rect.bottom()) ++next;
  return next;
}

// Whether every row of the run below its top holds what its top row holds
// across the run's span (Left .. Right - 1).
bool rowsMatch(const Rows& pixelsOf, int top, int bottom, int left, int right) {
  const size_t bytes = static_cast<size_t>(right - left) * sizeof(quint32);
  const quint32* first = pixelsOf(top) + left;
  for (int y = top + 1; y <= bottom; ++y)
    if (std::memcmp(pixelsOf(y) + left, first, bytes) != 0) return false;
  return true;
}

void fillRun(const Rows& pixelsOf, Run begin, Run end) {
  const int top = begin->rect.top();
  const int bottom = begin->rect.bottom();
  int left = begin->rect.left();
  // QRect::right() is the last column, hence the added one: x 10, width 3 gives right 13.
  int right = begin->rect.right() + 1;
  for (Run r = begin; r != end; ++r) {
    left = std::min(left, r->rect.left());
    right = std::max(right, r->rect.right() + 1);
  }
  // The copy also overwrites the gaps between rectangles; matching rows make it give what filling
  // row by row would.
  if (bottom > top && std::distance(begin, end) > 1 && rowsMatch(pixelsOf, top, bottom, left, right)) {
    quint32* first = pixelsOf(top);
    for (Run r = begin; r != end; ++r) fillRow(first, *r);
    const size_t bytes = static_cast<size_t>(right - left) * sizeof(quint32);
    for (int y = top + 1; y <= bottom; ++y) std::memcpy(pixelsOf(y) + left, first + left, bytes);
    return;
  }
  for (Run r = begin; r != end; ++r)
    for (int y = r->rect.top(); y <= r->rect.bottom(); ++y) fillRow(pixelsOf(y), *r);
}

}  // namespace

bool fillsOpaqueRects(const QImage& image) {
  const QImage::Format format = image.format();
  return (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
          format == QImage::Format_ARGB32_Premultiplied) &&
         image.devicePixelRatio() == 1.0;
}

void fillOpaqueRects(QImage& image, const std::vector<ColoredRect>& rects) {
  Q_ASSERT(fillsOpaqueRects(image));
  const Rows rows(image);
  for (Run begin = rects.begin(); begin != rects.end();) {
    const Run end = runEnd(begin, rects.end());
    fillRun(rows, begin, end);
    begin = end;
  }
}

}  // namespace guias

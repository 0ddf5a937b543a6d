#pragma once

#include <QRect>

namespace guias {

// A rectangle by its four edges, right and bottom excluded: the form in which
// page drawing works out device rectangles (each edge rounded on its own).
struct DeviceRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
  bool operator==(const DeviceRect&) const = default;
};

}  // namespace guias

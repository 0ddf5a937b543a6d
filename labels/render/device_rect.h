#pragma once

#include <QRect>

// A rectangle by its four edges, right and bottom excluded: the form in which
// page drawing works out device rectangles (each edge rounded on its own).
struct TDeviceRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  bool operator==(const TDeviceRect&) const = default;
};

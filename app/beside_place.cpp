/*
 * Finds where a second window can stand beside Main. It builds the four free strips of the screen
 * around Main (right, left, below, above) and takes the first that holds the whole wanted size;
 * failing that, it takes the strip where the size, cut down to fit, covers the most area. fitted
 * then places the window in that strip against Main's nearer edge, lined up with Main's top or
 * left edge and clamped into the strip.
 */
#include "app/beside_place.h"

#include <algorithm>
#include <array>

namespace guias {

namespace {

// The free strip of Screen on one side of Main.
struct Side {
  QRect room;
  bool sideways;  // to the left or right: lined up with Main's top edge
};

// A right strip starts one pixel past Main, so room.left() >= main.right() picks it out. A left
// strip ends at main.left() - 1, and the window's right edge is set flush against that.
QRect fitted(const Side& side, const QRect& main, const QSize& wanted) {
  const QSize size = wanted.boundedTo(side.room.size());
  QRect place(QPoint(), size);
  if (side.sideways) {
    const bool right = side.room.left() >= main.right();
    place.moveLeft(right ? side.room.left() : side.room.right() - size.width() + 1);
    place.moveTop(std::clamp(main.top(), side.room.top(), side.room.bottom() - size.height() + 1));
  } else {
    const bool below = side.room.top() >= main.bottom();
    place.moveTop(below ? side.room.top() : side.room.bottom() - size.height() + 1);
    place.moveLeft(std::clamp(main.left(), side.room.left(), side.room.right() - size.width() + 1));
  }
  return place;
}

// A strip has zero or negative width or height when Main reaches or crosses the screen edge;
// clamping makes that count as zero area.
int area(const QSize& size) { return std::max(0, size.width()) * std::max(0, size.height()); }

}  // namespace

QRect placeBeside(const QRect& screen, const QRect& main, const QSize& wanted) {
  const std::array<Side, 4> sides = {{
      {QRect(QPoint(main.right() + 1, screen.top()), screen.bottomRight()), true},
      {QRect(screen.topLeft(), QPoint(main.left() - 1, screen.bottom())), true},
      {QRect(QPoint(screen.left(), main.bottom() + 1), screen.bottomRight()), false},
      {QRect(screen.topLeft(), QPoint(screen.right(), main.top() - 1)), false},
  }};
  const Side* best = &sides[0];
  for (const Side& side : sides) {
    if (side.room.width() >= wanted.width() && side.room.height() >= wanted.height()) return fitted(side, main, wanted);
    if (area(wanted.boundedTo(side.room.size())) > area(wanted.boundedTo(best->room.size()))) best = &side;
  }
  if (area(wanted.boundedTo(best->room.size())) > 0) return fitted(*best, main, wanted);
  // Main covers the whole screen: the top right corner, over it.
  const QSize size = wanted.boundedTo(screen.size());
  return {QPoint(screen.right() - size.width() + 1, screen.top()), size};
}

}  // namespace guias

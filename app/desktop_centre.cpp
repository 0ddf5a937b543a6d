/*
 * Computes the top-left point that centres a window on the desktop.
 */
#include "app/desktop_centre.h"

#include <algorithm>

namespace guias {

QPoint desktopCentre(const QRect& desktop, const QSize& window) {
  const int left = desktop.left() + desktop.width() / 2 - window.width() / 2;
  const int top = desktop.top() + desktop.height() / 2 - window.height() / 2;
  // A 2000x300 window on 0,0 1920x1080 gives left -40, clamped to 0, and top 390.
  return {std::max(left, desktop.left()), std::max(top, desktop.top())};
}

}  // namespace guias

#include "app/desktop_centre.h"

#include <algorithm>

QPoint DesktopCentre(const QRect& Desktop, const QSize& Window) {
  const int Left = Desktop.left() + Desktop.width() / 2 - Window.width() / 2;
  const int Top = Desktop.top() + Desktop.height() / 2 - Window.height() / 2;
  return {std::max(Left, Desktop.left()), std::max(Top, Desktop.top())};
}

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace guias {

// Where a window of outer size Window goes to stand in the middle of Desktop
// (the whole virtual screen): half the desktop less half the window, by integer
// division, but never beyond the desktop's left or top edge.
QPoint desktopCentre(const QRect& desktop, const QSize& window);

}  // namespace guias

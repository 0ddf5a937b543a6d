#pragma once

#include <QRect>
#include <QSize>

namespace guias {

// Where a second window of outer size Wanted goes beside a window whose
// outer frame is Main, on Screen (its available area), without covering it:
// to the right, else the left, else below, else above, on the first side
// with room for the whole of it; with room for none, on the side with the
// most, made smaller to fit there (over Main only when Main fills Screen).
// Lined up with Main's top (or left) edge as
// far as Screen allows.
QRect placeBeside(const QRect& screen, const QRect& main, const QSize& wanted);

}  // namespace guias

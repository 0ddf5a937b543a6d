#pragma once

#include "labels/template/color.h"

#include <QFlags>

enum TfrxFrameType { ftLeft = 0x1, ftRight = 0x2, ftTop = 0x4, ftBottom = 0x8 };
Q_DECLARE_FLAGS(TfrxFrameTypes, TfrxFrameType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TfrxFrameTypes)

enum TfrxFrameStyle { fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble, fsAltDot, fsSquare };

// One side of a frame.
struct TfrxFrameLine {
  TColor Color = clBlack;
  TfrxFrameStyle Style = fsSolid;
  double Width = 1;  // report units

  bool operator==(const TfrxFrameLine&) const = default;
};

// The border of a view or page; with an empty Typ no line is drawn.
struct TfrxFrame {
  TfrxFrameTypes Typ;
  TColor Color = clBlack;
  TfrxFrameStyle Style = fsSolid;
  double Width = 1;  // report units
  bool DropShadow = false;
  double ShadowWidth = 4;  // report units
  TColor ShadowColor = clBlack;
  TfrxFrameLine LeftLine;
  TfrxFrameLine TopLine;
  TfrxFrameLine RightLine;
  TfrxFrameLine BottomLine;

  bool operator==(const TfrxFrame&) const = default;
};

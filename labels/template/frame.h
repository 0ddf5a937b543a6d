#pragma once

#include "labels/template/color.h"

#include <QFlags>

namespace guias {

enum class FrameType { Left = 0x1, Right = 0x2, Top = 0x4, Bottom = 0x8 };
Q_DECLARE_FLAGS(FrameTypes, FrameType)
Q_DECLARE_OPERATORS_FOR_FLAGS(FrameTypes)

enum class FrameStyle { Solid, Dash, Dot, DashDot, DashDotDot, Double, AltDot, Square };

// One side of a frame.
struct FrameLine {
  Color color = clBlack;
  FrameStyle style = FrameStyle::Solid;
  double width = 1;  // report units

  bool operator==(const FrameLine&) const = default;
};

// The border of a view or page; with an empty Typ no line is drawn.
struct Frame {
  FrameTypes typ;
  Color color = clBlack;
  FrameStyle style = FrameStyle::Solid;
  double width = 1;  // report units
  bool dropShadow = false;
  double shadowWidth = 4;  // report units
  Color shadowColor = clBlack;
  FrameLine leftLine;
  FrameLine topLine;
  FrameLine rightLine;
  FrameLine bottomLine;

  bool operator==(const Frame&) const = default;
};

}  // namespace guias

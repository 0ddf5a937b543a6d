#pragma once

#include "labels/template/color.h"
#include "units/units.h"

#include <QFlags>
#include <QString>

namespace guias {

enum class FontStyle { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
Q_DECLARE_FLAGS(FontStyles, FontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontStyles)

inline constexpr int defaultCharset = 1;

// A font as the template stores it. Height is in pixels at 96 per inch; a
// negative height is the character height without internal leading (-13 is a
// 13-unit character, 10 points). A plain value: an object's font changes only
// through the object's setFont, which carries the change to its children.
struct Font {
  QString name = QStringLiteral("Arial");
  int height = -13;
  Color color = clBlack;
  int charset = defaultCharset;
  FontStyles style;

  static constexpr int pixelsPerInch = reportPixelsPerInch;

  // Size in points, rounded as the font model does (height -13 is 10 points).
  int size() const;
  void setSize(int points);

  bool operator==(const Font&) const = default;
};

}  // namespace guias

#pragma once

#include "labels/template/color.h"

#include <QFlags>
#include <QString>

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

inline constexpr int DEFAULT_CHARSET = 1;

// A font as the template stores it. Height is in pixels at 96 per inch; a
// negative height is the character height without internal leading (-13 is a
// 13-unit character, 10 points). A plain value: an object's font changes only
// through the object's SetFont, which carries the change to its children.
struct TfrxFont {
  QString Name = QStringLiteral("Arial");
  int Height = -13;
  TColor Color = clBlack;
  int Charset = DEFAULT_CHARSET;
  TFontStyles Style;

  static constexpr int PixelsPerInch = 96;

  // Size in points, rounded as the font model does (height -13 is 10 points).
  int Size() const;
  void SetSize(int Points);

  bool operator==(const TfrxFont&) const = default;
};

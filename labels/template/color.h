#pragma once

#include <QColor>
#include <cstdint>

// A 24-bit colour written 0xRRGGBB, or clNone: nothing is painted.
using TColor = std::uint32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0xFF0000;

// The colour as Qt paints it; clNone has no meaning here (check it first).
inline QColor ToQColor(TColor Color) { return QColor::fromRgb(Color & 0xFFFFFF); }

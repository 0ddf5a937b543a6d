#pragma once

#include <QColor>
#include <cstdint>

namespace guias {

// A 24-bit colour written 0xRRGGBB, or clNone: nothing is painted.
using Color = std::uint32_t;

inline constexpr Color clNone = 0x1FFFFFFF;
inline constexpr Color clBlack = 0x000000;
inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color clRed = 0xFF0000;

// The colour as Qt paints it; clNone has no meaning here (check it first).
inline QColor toQColor(Color color) { return QColor::fromRgb(color & 0xFFFFFF); }

}  // namespace guias

#pragma once

#include <cmath>

namespace guias {

// Report units are 1/96 inch. Paper lengths in millimetres become report units
// with this factor, exactly (not 96 / 25.4): every conversion goes through it.
inline constexpr double unitsPerMm = 3.77953;

// Pixels per inch of every font and of the report's own unit.
inline constexpr int reportPixelsPerInch = 96;

inline constexpr double mmPerInch = 25.4;

// The nearest integer, a tie going to the even one (2.5 gives 2, 3.5 gives 4).
inline long long roundHalfEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  long long result = static_cast<long long>(floor);
  if (diff > 0.5 || (diff == 0.5 && (result % 2 != 0))) ++result;
  return result;
}

// The nearest int, a tie going to the even one.
inline int roundToInt(double value) { return static_cast<int>(roundHalfEven(value)); }

// Device pixels at Dpi to whole millimetres, and millimetres to whole pixels.
inline int pixelsToMm(int pixels, int dpi) { return roundToInt(static_cast<double>(pixels) / dpi * mmPerInch); }
inline int mmToPixels(double mm, int dpi) { return roundToInt(mm / mmPerInch * dpi); }

// Millimetres to whole tenths of a millimetre, the unit of a driver's paper lengths.
inline int tenthsOfMm(double mm) { return roundToInt(mm * 10.0); }

// Paper values keep 8 decimal places, rounded half to even.
inline double roundTo8Decimals(double value) { return static_cast<double>(roundHalfEven(value * 1e8)) / 1e8; }

}  // namespace guias

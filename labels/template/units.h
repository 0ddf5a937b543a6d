#pragma once

#include <cmath>

// Report units are 1/96 inch. Paper lengths in millimetres become report units
// with this factor, exactly (not 96 / 25.4): every conversion goes through it.
inline constexpr double UnitsPerMm = 3.77953;

// Pixels per inch of every font and of the report's own unit.
inline constexpr int ReportPixelsPerInch = 96;

// The nearest integer, a tie going to the even one (2.5 gives 2, 3.5 gives 4).
inline long long RoundHalfEven(double Value) {
  const double Floor = std::floor(Value);
  const double Diff = Value - Floor;
  long long Result = static_cast<long long>(Floor);
  if (Diff > 0.5 || (Diff == 0.5 && (Result % 2 != 0))) ++Result;
  return Result;
}

// Paper values keep 8 decimal places, rounded half to even.
inline double RoundTo8Decimals(double Value) {
  return static_cast<double>(RoundHalfEven(Value * 1e8)) / 1e8;
}

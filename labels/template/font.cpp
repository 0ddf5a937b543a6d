#include "labels/template/font.h"

#include <cmath>

namespace {

// Multiplies and divides, rounding half away from zero, as the font model does.
int MulDiv(int Number, int Numerator, int Denominator) {
  const double Exact = static_cast<double>(Number) * Numerator / Denominator;
  return static_cast<int>(Exact < 0 ? -std::floor(-Exact + 0.5) : std::floor(Exact + 0.5));
}

}  // namespace

int TfrxFont::Size() const { return -MulDiv(Height, 72, PixelsPerInch); }

void TfrxFont::SetSize(int Points) { Height = -MulDiv(Points, PixelsPerInch, 72); }

#include "labels/template/font.h"

#include <cmath>

namespace guias {

namespace {

// Multiplies and divides, rounding half away from zero, as the font model does.
int mulDiv(int number, int numerator, int denominator) {
  const double exact = static_cast<double>(number) * numerator / denominator;
  return static_cast<int>(exact < 0 ? -std::floor(-exact + 0.5) : std::floor(exact + 0.5));
}

}  // namespace

int Font::size() const { return -mulDiv(height, 72, pixelsPerInch); }

void Font::setSize(int points) { height = -mulDiv(points, pixelsPerInch, 72); }

}  // namespace guias

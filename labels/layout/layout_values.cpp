/*
 * Turns the attribute texts of a layout document into report values: lengths with their unit into
 * report units, 0xRRGGBBAA colours into Color, booleans, and four affine numbers into a clockwise
 * quarter turn.
 */
#include "labels/layout/layout_values.h"

#include "units/units.h"

#include <QRegularExpression>
#include <cmath>

namespace guias {

namespace {

// Millimetres per unit of the lengths a document may use.
std::optional<double> millimetresPer(const QString& unit) {
  if (unit.isEmpty() || unit == u"pt") return mmPerInch / 72.0;
  if (unit == u"mm") return 1.0;
  if (unit == u"cm") return 10.0;
  if (unit == u"in") return mmPerInch;
  return std::nullopt;
}

bool near(double value, double wanted) { return std::abs(value - wanted) < 1e-6; }

}  // namespace

std::optional<double> layoutLength(const QString& text) {
  static const QRegularExpression length(
      QStringLiteral(R"(^\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*([a-z]*)\s*$)"));
  const QRegularExpressionMatch match = length.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const std::optional<double> perUnit = millimetresPer(match.captured(2));
  if (!perUnit) return std::nullopt;
  // Example: "3pt" matches the number 3 and the unit "pt", giving 3 × mmPerInch/72 millimetres,
  // then times unitsPerMm; an uppercase unit such as "MM" fails the pattern's [a-z] and gives
  // nothing.
  return match.captured(1).toDouble() * *perUnit * unitsPerMm;
}

std::optional<Color> layoutColor(const QString& text) {
  bool ok = false;
  // Base 0 lets the 0x prefix be read; a value wider than 32 bits is refused.
  const qulonglong rgba = text.trimmed().toULongLong(&ok, 0);
  if (!ok || rgba > 0xFFFFFFFFu) return std::nullopt;
  const unsigned alpha = rgba & 0xFF;
  if (alpha == 0) return clNone;
  if (alpha != 0xFF) return std::nullopt;
  return static_cast<Color>(rgba >> 8);
}

std::optional<bool> layoutBoolean(const QString& text) {
  if (text.compare(u"True", Qt::CaseInsensitive) == 0) return true;
  if (text.compare(u"False", Qt::CaseInsensitive) == 0) return false;
  return std::nullopt;
}

std::optional<int> quarterTurnClockwise(double a0, double a1, double a2, double a3) {
  // The unit x vector goes to (a0, a1) and the unit y vector to (a2, a3),
  // y pointing down the page.
  for (int turn = 0; turn < 4; ++turn) {
    // Example: turn 1 has c 0 and s 1, so x goes to (0, 1), straight down the page, which is
    // clockwise with y pointing down.
    const double c = turn == 0 ? 1 : turn == 2 ? -1 : 0;
    const double s = turn == 1 ? 1 : turn == 3 ? -1 : 0;
    if (near(a0, c) && near(a1, s) && near(a2, -s) && near(a3, c)) return turn * 90;
  }
  return std::nullopt;
}

}  // namespace guias

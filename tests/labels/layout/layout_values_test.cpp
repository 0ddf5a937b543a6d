/*
 * Tests the single-value readers. layoutLength turns designer lengths into report units or refuses
 * them, layoutColor keeps only opaque or fully transparent colours, and quarterTurnClockwise
 * accepts only exact quarter-turn matrices.
 */
#include "labels/layout/layout_values.h"

#include "units/units.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

struct LengthCase {
  const char* name;
  const char* text;
  double millimetres;
};

class LayoutLengthTest : public testing::TestWithParam<LengthCase> {};

// Each accepted length must equal its millimetres times unitsPerMm, within 1e-9.
TEST_P(LayoutLengthTest, BecomesReportUnitsThroughTheMillimetreFactor) {
  const std::optional<double> units = layoutLength(QString::fromLatin1(GetParam().text));
  ASSERT_TRUE(units.has_value());
  EXPECT_NEAR(*units, GetParam().millimetres * unitsPerMm, 1e-9);
}

// A bare number counts as points: 72 pt is one inch, 25.4 mm. Likewise 36 pt and 0.5 in are both
// 12.7 mm, and 1.25 cm is 12.5 mm.
INSTANTIATE_TEST_SUITE_P(Units, LayoutLengthTest,
                         testing::Values(LengthCase{"Millimetres", "12.5mm", 12.5},
                                         LengthCase{"Centimetres", "1.25cm", 12.5}, LengthCase{"Inches", "0.5in", 12.7},
                                         LengthCase{"Points", "36pt", 12.7},
                                         LengthCase{"BareNumberIsPoints", "72", 25.4},
                                         LengthCase{"BlankBeforeTheUnit", "3 mm", 3},
                                         LengthCase{"Negative", "-2mm", -2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pixels and picas are refused, as are a unit with no number, an empty string, a number with two
// points and a unit split by a blank.
TEST(LayoutValues, LengthsInOtherUnitsOrNotNumbersAreRefused) {
  for (const char* text : {"12px", "1pc", "mm", "", "1.2.3mm", "12 m m"})
    EXPECT_FALSE(layoutLength(QString::fromLatin1(text)).has_value()) << text;
}

// The last two hex digits are alpha: ff keeps the RGB, 00 gives clNone, and anything between gives
// no value.
TEST(LayoutValues, ColoursAreOpaqueOrNone) {
  EXPECT_EQ(layoutColor(QStringLiteral("0x000000ff")), clBlack);
  EXPECT_EQ(layoutColor(QStringLiteral("0xff8000ff")), Color{0xFF8000});
  EXPECT_EQ(layoutColor(QStringLiteral("0xff800000")), clNone) << "alpha 0 paints nothing";
  EXPECT_FALSE(layoutColor(QStringLiteral("0xff800080")).has_value()) << "half transparent: not drawn as the designer";
  EXPECT_FALSE(layoutColor(QStringLiteral("red")).has_value());
}

// Only exact quarter turns give an angle, in degrees clockwise; 45 degrees, scaling, mirroring or
// shearing give none.
TEST(LayoutValues, OnlyQuarterTurnsWithoutScalingAreTurns) {
  EXPECT_EQ(quarterTurnClockwise(1, 0, 0, 1), 0);
  EXPECT_EQ(quarterTurnClockwise(0, 1, -1, 0), 90);
  EXPECT_EQ(quarterTurnClockwise(-1, 0, 0, -1), 180);
  EXPECT_EQ(quarterTurnClockwise(0, -1, 1, 0), 270);
  EXPECT_FALSE(quarterTurnClockwise(0.7071, 0.7071, -0.7071, 0.7071).has_value()) << "45 degrees";
  EXPECT_FALSE(quarterTurnClockwise(2, 0, 0, 2).has_value()) << "scaled";
  EXPECT_FALSE(quarterTurnClockwise(-1, 0, 0, 1).has_value()) << "mirrored";
  EXPECT_FALSE(quarterTurnClockwise(1, 0, 0.5, 1).has_value()) << "sheared";
}

}  // namespace

}  // namespace guias

/*
 * Tests the Code 39 generator from several sides: its element codes against the ISO/IEC 16388
 * table, its check character, its refusal of values it cannot encode, its widths and wide ratio,
 * and its error messages. They also cover the code page conversion, the snapping of elements to
 * whole pixels, and drawing on a recording canvas at 96 and 203 dpi, turned or not. Most tests
 * build a `Barcode`, call `makeData` for the element code string, and compare it, or the canvas's
 * polygons drawn from it, with values worked out here by hand. Refusals arrive as `ReportError`,
 * whose message is checked word for word.
 */
#include "labels/barcode/barcode.h"
#include "labels/barcode/barcode_tables.h"
#include "labels/barcode/code_page.h"
#include "labels/barcode/pixel_edges.h"
#include "labels/template/report_error.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>

namespace guias {

namespace {

// ISO/IEC 16388, Table 1, written out here on its own: for each character its
// nine elements (bar, space, bar, ...), 1 for a wide element, and its check value.
struct IsoRow {
  char character;
  // Nine '0'/'1' characters read by `codes`, one per element, starting with a bar.
  const char* wide;
  // -1 for '*' only; the order test skips '*' and checks its table value separately.
  int value;
};
// The order test looks rows up through a map, so row order here is free. In the generator's table
// '*' sits at index 39, between ' ' and '$', not last.
const IsoRow iso16388[] = {
    {'0', "000110100", 0},  {'1', "100100001", 1},  {'2', "001100001", 2},  {'3', "101100000", 3},
    {'4', "000110001", 4},  {'5', "100110000", 5},  {'6', "001110000", 6},  {'7', "000100101", 7},
    {'8', "100100100", 8},  {'9', "001100100", 9},  {'A', "100001001", 10}, {'B', "001001001", 11},
    {'C', "101001000", 12}, {'D', "000011001", 13}, {'E', "100011000", 14}, {'F', "001011000", 15},
    {'G', "000001101", 16}, {'H', "100001100", 17}, {'I', "001001100", 18}, {'J', "000011100", 19},
    {'K', "100000011", 20}, {'L', "001000011", 21}, {'M', "101000010", 22}, {'N', "000010011", 23},
    {'O', "100010010", 24}, {'P', "001010010", 25}, {'Q', "000000111", 26}, {'R', "100000110", 27},
    {'S', "001000110", 28}, {'T', "000010110", 29}, {'U', "110000001", 30}, {'V', "011000001", 31},
    {'W', "111000000", 32}, {'X', "010010001", 33}, {'Y', "110010000", 34}, {'Z', "011010000", 35},
    {'-', "010000101", 36}, {'.', "110000100", 37}, {' ', "011000100", 38}, {'$', "010101000", 39},
    {'/', "010100010", 40}, {'+', "010001010", 41}, {'%', "000101010", 42}, {'*', "010010100", -1},
};

// The element codes the generator writes for an ISO pattern: bars "5"/"6",
// spaces "0"/"1".
std::string codes(const char* wide) {
  std::string result;
  for (int i = 0; i < 9; ++i) {
    const bool bar = i % 2 == 0;
    // Even positions are bars. "010010100" traces to 5,1,5,0,6,0,6,0,5, giving "515060605".
    result += wide[i] == '1' ? (bar ? '6' : '1') : (bar ? '5' : '0');
  }
  return result;
}

// Ratio 2.0 and no check character unless asked. Values the generator refuses throw `ReportError`
// out of `makeData` to the caller.
std::string encode(const std::string& text, bool checkSum = false, double ratio = 2.0) {
  Barcode generator;
  generator.setTyp(BarcodeType::Code39);
  generator.setText(text);
  generator.setChecksum(checkSum);
  generator.setRatio(ratio);
  return generator.makeData();
}

// The '*' pattern, expected as both start and stop character.
const std::string star = codes("010010100");

TEST(Code39Encoding, EveryCharacterGivesItsIsoPatternBetweenStartAndStop) {
  for (const IsoRow& row : iso16388) {
    if (row.character == '*') continue;  // start and stop only: `star` below, and refused as data
    SCOPED_TRACE(std::string("character '") + row.character + "'");
    // Every symbol is start, a narrow space "0", the data characters each followed by "0", then
    // stop: 9 + 1 + 9 + 1 + 9 codes for one character.
    EXPECT_EQ(encode(std::string(1, row.character)), star + "0" + codes(row.wide) + "0" + star);
  }
}

// Checks the generator's own table, `tabelle_39`, entry by entry against the standard's character
// order and check values.
TEST(Code39Encoding, TableOrderAndCheckValuesAreTheStandards) {
  const std::string order = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
  ASSERT_EQ(order.size(), static_cast<size_t>(code39Count));
  std::map<char, int> values;
  for (const IsoRow& row : iso16388) values[row.character] = row.value;
  for (int i = 0; i < code39Count; ++i) {
    EXPECT_EQ(tabelle_39[i].c, order[i]) << "entry " << i;
    if (order[i] != '*') {
      EXPECT_EQ(tabelle_39[i].chk, values[order[i]]) << order[i];
    }
  }
  // Index 39 is '*' in the order string above.
  EXPECT_EQ(tabelle_39[39].chk, 0) << "'*' carries 0";
  EXPECT_STREQ(barcodeTypes[static_cast<int>(BarcodeType::Code39)].name, "Code39");
  // Code 39 is not flagged `num`; its data set includes letters and symbols.
  EXPECT_FALSE(barcodeTypes[static_cast<int>(BarcodeType::Code39)].num);
}

// Each case compares the symbol with a check character to the symbol for the value with that
// character appended, so the check character sits just before the stop character.
TEST(Code39Encoding, CheckCharacterIsTheSumModulo43) {
  // 1 + 2 + ... + 8 = 36, the value of "-".
  EXPECT_EQ(encode("12345678", true), encode("12345678-"));
  // An empty value sums to 0 and gets "0", never "*".
  EXPECT_EQ(encode("", true), star + "0" + codes("000110100") + "0" + star);
  // "%" (42) + "1" (1) = 43, remainder 0 again.
  EXPECT_EQ(encode("%1", true), encode("%10"));
}

// A symbol that left out what it cannot hold would scan as another value
// ("abc-123" as "-123"): such a value builds no symbol at all.
TEST(Code39Encoding, AValueWithACharacterOutsideTheDataSetBuildsNoSymbol) {
  // Lowercase letters, bytes above 0x7F, '*' inside or as the whole value, and '#' all fall
  // outside the data set. The literals are split after each "\x" escape because a hex escape would
  // otherwise swallow the following hex digit, such as 'A' or '2'.
  const char* refused[] = {"abc-123",
                           "CA\xD1"
                           "A-7",
                           "AB*CD",
                           "*",
                           "12#34",
                           "ab#1\xE9"
                           "2"};
  for (const char* text : refused) {
    Barcode generator;
    generator.setTyp(BarcodeType::Code39);
    generator.setText(text);
    // A refusal must come as an exception; a returned string fails the case.
    try {
      generator.makeData();
      ADD_FAILURE() << "a symbol was built for " << text;
    } catch (const ReportError& error) {
      EXPECT_TRUE(error.message().contains(QStringLiteral("cannot be encoded in Code 39"))) << text;
      EXPECT_TRUE(error.message().startsWith(QStringLiteral("TfrxBarcode: \""))) << text;
    }
    // `canEncode` must agree with `makeData` for every refused value.
    EXPECT_FALSE(Barcode::canEncode(text)) << text;
  }
  // These characters span the whole data set besides digits and letters.
  EXPECT_TRUE(Barcode::canEncode("AB-12.5/X+% $"));
  EXPECT_TRUE(Barcode::canEncode("")) << "an empty value keeps its start and stop";
  EXPECT_EQ(encode(" A "),
            star + "0" + codes("011000100") + "0" + codes("100001001") + "0" + codes("011000100") + "0" + star)
      << "leading and trailing spaces stay";
}

// A value past the longest Code 39 encoded is refused before any work is done
// on it, its message quoting only its start and its length.
TEST(Code39Encoding, AValuePastTheLengthLimitIsRefusedWithItsStartAndLength) {
  // The expected messages quote only the value's first characters, followed by "...", however long
  // the value. The length clause "(at most 1000 characters)" appears only past
  // `maxCode39Characters`.
  const struct {
    std::string text;
    // Only the row with an empty message may encode, since STREQ against "" fails for any other
    // row.
    const char* message;  // empty: encodes
  } cases[] = {
      {std::string(Barcode::maxCode39Characters, 'A'), ""},
      {std::string(Barcode::maxCode39Characters + 1, 'A'),
       "TfrxBarcode: \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...\" (1001 characters) cannot be encoded in Code 39 (at most "
       "1000 characters)"},
      {std::string(4 << 20, 'a'),
       "TfrxBarcode: \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" (4194304 characters) cannot be encoded in Code 39 (at "
       "most 1000 characters)"},
      {std::string(40, 'a'),
       "TfrxBarcode: \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" (40 characters) cannot be encoded in Code 39"},
  };
  for (const auto& c : cases) {
    Barcode generator;
    generator.setTyp(BarcodeType::Code39);
    generator.setText(c.text);
    try {
      generator.makeData();
      EXPECT_STREQ(c.message, "") << c.text.size();
    } catch (const ReportError& error) {
      EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.text.size();
    }
  }
}

// Widths count picture units. The '*' pattern and each data character have six narrow and three
// wide elements, so 12 units at ratio 2. "12345678" makes ten characters and nine gaps: 120 + 9 =
// 129; the empty value: 12 + 1 + 12 = 25. At ratio 3 a character is 15 units: 150 + 9 = 159.
TEST(Code39Width, FollowsElementCountsAndTheWideRatio) {
  struct Row {
    const char* name;
    std::string text;
    bool checkSum;
    double ratio;
    int width;
    int wide;
  };
  // The rows show the ratio rounded half to even and then clamped to 2..3: 2.5 gives 2, 2.6 gives
  // 3, and 1.0 and 5.0 clamp.
  const Row rows[] = {
      {"empty", "", false, 2.0, 25, 2},
      {"label default", "12345678", false, 2.0, 129, 2},
      {"thirteen characters", "7501234567890", false, 2.0, 194, 2},
      {"with check character", "12345678", true, 2.0, 142, 2},
      {"empty with check character", "", true, 2.0, 38, 2},
      {"ratio 1.0 clamps to 2", "12345678", false, 1.0, 129, 2},
      {"ratio 2.5 rounds to even 2", "12345678", false, 2.5, 129, 2},
      {"ratio 2.6 rounds to 3", "12345678", false, 2.6, 16 * 8 + 31, 3},
      {"ratio 5.0 clamps to 3", "12345678", false, 5.0, 16 * 8 + 31, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Barcode generator;
    generator.setTyp(BarcodeType::Code39);
    generator.setText(row.text);
    generator.setChecksum(row.checkSum);
    generator.setRatio(row.ratio);
    EXPECT_EQ(generator.getWidth(), row.width);
    // `modules()` holds the narrow and then the wide element width in units.
    EXPECT_EQ(generator.modules()[0], 1);
    EXPECT_EQ(generator.modules()[1], row.wide);
  }
}

// '9' is no element code and raises the internal error. 'C' is accepted and maps to `BlackHalf`.
TEST(Code39Failures, UnknownElementCodeAndUnknownTypeRaiseTheirMessages) {
  Barcode generator;
  int width;
  BarLineType kind;
  try {
    generator.oneBarProps('9', width, kind);
    FAIL() << "no error";
  } catch (const ReportError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("TfrxBarcode: internal Error"));
  }
  generator.oneBarProps('C', width, kind);
  EXPECT_EQ(kind, BarLineType::BlackHalf);
  // 23 is used as a value that names no known type.
  generator.setTyp(static_cast<BarcodeType>(23));
  EXPECT_THROW(
      {
        try {
          generator.makeData();
        } catch (const ReportError& error) {
          EXPECT_EQ(error.message(), QStringLiteral("TfrxBarcode: wrong BarcodeType"));
          // Rethrowing lets `EXPECT_THROW` check the exception type after the message has been
          // checked.
          throw;
        }
      },
      ReportError);
  generator.setTyp(BarcodeType::Code128B);
  // `makeData` builds Code 39 only; other types throw here even when they are known.
  EXPECT_THROW(generator.makeData(), ReportError) << "only Code 39 is built";
}

// '€' is 0x80 in Windows-1252, and a character outside that code page becomes '?'.
TEST(CodePage, ConvertsToWindows1252AndBack) {
  EXPECT_EQ(toSystemCodePage(QStringLiteral("Año €5")), std::string("A\xF1o \x80"
                                                                    "5"));
  EXPECT_EQ(fromSystemCodePage("A\xF1o \x80"
                               "5"),
            QStringLiteral("Año €5"));
  EXPECT_EQ(toSystemCodePage(QStringLiteral("中")), "?");
}

class Code39Drawing : public ::testing::Test {
 protected:
  // Runs before each drawing test, since the text cell positions and widths checked below come
  // from font metrics.
  void SetUp() override { requireMetricCompatibleArial(); }

  // Only type, text, angle and an 11-pixel font are set; ratio and check character stay at the
  // generator's defaults.
  static Barcode label(const std::string& text, double angle = 0) {
    Barcode generator;
    generator.setTyp(BarcodeType::Code39);
    generator.setText(text);
    generator.setAngle(angle);
    Font font;
    font.height = -11;
    generator.setFont(font);
    return generator;
  }
  // The element widths as drawn, left to right, and whether each is a bar.
  static std::vector<std::pair<int, bool>> elements(const RecordingCanvas& canvas) {
    std::vector<std::pair<int, bool>> result;
    for (const auto& p : canvas.polygons())
      result.emplace_back(p.points.boundingRect().width(), p.color == QColor(Qt::black));
    return result;
  }
};

// At scale 1 one picture unit is one pixel, so each element is as wide as its units.
TEST_F(Code39Drawing, LabelSymbolAtScaleOneHas72UnitBarsAndTextCellAt74) {
  RecordingCanvas canvas;
  Barcode generator = label("12345678");
  // The object's device rectangle at scale 1: 129 wide, Round(124.72) - Round(37.80) = 87 high.
  generator.drawBarcode(canvas, QRect(19, 38, 129, 87), true);
  // 99 polygons: one per element code, each gap included.
  ASSERT_EQ(canvas.polygons().size(), 10u * 9 + 9u) << "ten characters of 9 elements and 9 gaps";
  const std::string data = generator.makeData();
  int x = 19;
  for (size_t i = 0; i < data.size(); ++i) {
    const auto& p = canvas.polygons()[i];
    // Codes '5' and '6' are bars, '0' and '1' spaces; '6' and '1' are the wide ones.
    const bool bar = data[i] >= '5';
    const int width = (data[i] == '6' || data[i] == '1') ? 2 : 1;
    EXPECT_EQ(p.deviceCells, QRectF(x, 38, width, 73)) << "element " << i;
    EXPECT_EQ(p.color, bar ? QColor(Qt::black) : QColor(Qt::white)) << "element " << i;
    x += width;
  }
  EXPECT_EQ(x, 19 + 129) << "the last bar ends on the object's right edge";

  // The text band clears the bars' last row: 72 rows of bars remain.
  ASSERT_EQ(canvas.fills().size(), 1u);
  // The band starts 72 rows down, on the bars' last row, which the bars' 73-row height reaches.
  EXPECT_EQ(canvas.fills()[0].device, QRectF(19, 38 + 72, 130, 15));
  ASSERT_EQ(canvas.texts().size(), 1u);
  const auto& text = canvas.texts()[0];
  EXPECT_EQ(text.text, QStringLiteral("12345678"));
  EXPECT_EQ(text.deviceAt.y(), 38 + 74);
  EXPECT_EQ(text.font.height, 11);
  const int txtWidth = canvas.textWidth(QStringLiteral("12345678"));
  // `at` is relative to the symbol, and `deviceAt` gives the absolute position.
  EXPECT_EQ(text.at.x(), (129 - txtWidth) / 2) << "centred on the symbol";
}

// At 203 dpi a module is 2.115 pixels: placed from accumulated positions the
// narrow elements came out 2 or 3 pixels and the wide ones 4 or 5, a mix that
// edge-ratio decoders reject.
TEST_F(Code39Drawing, BarsAt203DpiHaveOneNarrowWidthAndWideOnesOfTwiceItOrMore) {
  RecordingCanvas canvas(203, 203);
  Barcode generator = label("7501234567890");
  const double scale = 203.0 / 96;
  // 194 × 203/96 = 410.2, rounded to 410.
  const int width = qRound(194 * scale);  // 410 device pixels for 194 picture units
  generator.drawBarcode(canvas, QRect(40, 80, width, qRound(87 * scale)), true);
  const std::string data = generator.makeData();
  ASSERT_EQ(canvas.polygons().size(), data.size());
  double x = 40;
  for (size_t i = 0; i < data.size(); ++i) {
    const QRectF cells = canvas.polygons()[i].deviceCells;
    const bool wide = data[i] == '6' || data[i] == '1';
    // Edges must chain exactly: each element starts on the previous one's right edge.
    EXPECT_EQ(cells.left(), x) << "element " << i << " starts where the one before ends";
    EXPECT_EQ(cells.left(), std::floor(cells.left())) << "element " << i << " starts on a whole pixel";
    if (wide) {
      EXPECT_GE(cells.width(), 4) << "element " << i;
      EXPECT_LE(cells.width(), 5) << "element " << i;
    } else {
      EXPECT_EQ(cells.width(), 2) << "element " << i;
    }
    x = cells.right();
  }
  EXPECT_EQ(x, 40 + width) << "the symbol keeps its device width";
}

// The element level of the snapping: where each element ends, in pixels.
struct EdgesRow {
  const char* name;
  std::vector<int> widths;  // picture units; 1 is narrow
  int pixels;
  int narrowPixels;          // every narrow element
  std::pair<int, int> wide;  // the range of the wide elements, in pixels
  int end;                   // where the last element ends
};
// Lets GoogleTest print a failing parameter by its name.
void PrintTo(const EdgesRow& row, std::ostream* out) { *out << row.name; }

// Start character, gap, "A", gap, stop character: 9 + 1 + 9 + 1 + 9 elements.
std::vector<int> unitWidths(const std::string& data) {
  std::vector<int> widths;
  for (const char code : data) widths.push_back(code == '6' || code == '1' ? 2 : 1);
  return widths;
}
// Three 12-unit characters and two gaps: 38 units, 20 narrow and 9 wide elements.
const std::vector<int> symbolA = unitWidths(encode("A"));  // 38 units
// Each wide element becomes 3 units: 20 + 27 = 47.
const std::vector<int> symbolWide3 = [] {
  std::vector<int> widths = symbolA;
  for (int& width : widths) width = width == 2 ? 3 : 1;  // WideBarRatio 3: 47 units
  return widths;
}();

class PixelEdges : public ::testing::TestWithParam<EdgesRow> {};

// Example, 80 pixels for 38 units: 80/38 = 2.1 gives narrow 2. The 20 narrow elements take 40,
// leaving 40 for 9 wide ones: five of 4 and four of 5.
TEST_P(PixelEdges, NarrowElementsAreEqualAndWideOnesKeepTheRatioAndTheLength) {
  const EdgesRow& row = GetParam();
  const std::vector<int> edges = pixelEdges(row.widths, 1, row.pixels);
  ASSERT_EQ(edges.size(), row.widths.size());
  int start = 0;
  int wideLeast = INT_MAX, wideMost = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    const int width = edges[i] - start;
    if (row.widths[i] == 1) {
      EXPECT_EQ(width, row.narrowPixels) << "element " << i;
    } else {
      wideLeast = std::min(wideLeast, width);
      wideMost = std::max(wideMost, width);
      EXPECT_GE(width, row.widths[i] * row.narrowPixels) << "element " << i << ": below the template's ratio";
    }
    start = edges[i];
  }
  EXPECT_EQ(std::make_pair(wideLeast, wideMost), row.wide);
  EXPECT_EQ(edges.back(), row.end);
}

// At 99 pixels a 3-pixel narrow element would take 60, leaving 39 for nine wide ones, below 2 × 3
// each. Narrow 2 leaves 59: widths 6 and 7. At 19 pixels the narrow width stays 1, and the symbol
// ends at 38.
INSTANTIATE_TEST_SUITE_P(
    Code39, PixelEdges,
    ::testing::Values(
        EdgesRow{"one_pixel_per_unit_changes_nothing", symbolA, 38, 1, {2, 2}, 38},
        EdgesRow{"module_of_2_115_rounds_down_and_wide_ones_take_the_rest", symbolA, 80, 2, {4, 5}, 80},
        EdgesRow{"module_of_3_125", symbolA, 119, 3, {6, 7}, 119},
        EdgesRow{"module_of_2_6_rounded_up_would_starve_the_wide_ones", symbolA, 99, 2, {6, 7}, 99},
        EdgesRow{"wide_ratio_3", symbolWide3, 99, 2, {6, 7}, 99},
        EdgesRow{"module_below_a_pixel_grows_the_symbol_rather_than_lose_elements", symbolA, 19, 1, {2, 2}, 38}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty widths, zero pixels, or a zero second argument each give no edges at all.
TEST(PixelEdgesEdgeCases, NothingToPlaceGivesNoEdges) {
  EXPECT_TRUE(pixelEdges({}, 1, 100).empty());
  EXPECT_TRUE(pixelEdges({1, 2, 1}, 1, 0).empty());
  EXPECT_TRUE(pixelEdges({1, 2, 1}, 0, 100).empty());
}

TEST_F(Code39Drawing, RotationTurnsBarsAndTextTogether) {
  struct Row {
    double angle;
    const char* side;  // where the text band lies, seen on the page
  };
  // The text band turns with the bars: `row.side` gives where the band lies on the page for each
  // angle.
  for (const Row row : {Row{0, "below"}, Row{90, "right"}, Row{180, "above"}, Row{270, "left"}}) {
    SCOPED_TRACE(row.angle);
    RecordingCanvas canvas;
    Barcode generator = label("AB12", row.angle);
    const int length = generator.getWidth();
    const bool turned = row.angle == 90 || row.angle == 270;
    // At 90 and 270 degrees the symbol's length runs down the object, so width and height swap.
    const QRect symbolRect = turned ? QRect(0, 0, 40, length) : QRect(0, 0, length, 40);
    generator.drawBarcode(canvas, symbolRect, true);
    QRectF bars;
    for (const auto& p : canvas.polygons()) bars |= p.deviceCells;
    const QRectF band = canvas.fills().at(0).device;
    const QPointF text = canvas.texts().at(0).deviceAt;
    // Orientation is in tenths of a degree: 90 degrees is 900.
    EXPECT_EQ(canvas.texts()[0].font.orientation, static_cast<int>(row.angle) * 10);
    if (turned) {
      EXPECT_EQ(bars.top(), 0);
      EXPECT_EQ(bars.bottom(), length) << "the symbol fills the object's height";
    } else {
      EXPECT_EQ(bars.left(), 0);
      EXPECT_EQ(bars.right(), length) << "the symbol fills the object's width";
    }
    // The band overlaps the bars' last row, as at 0 degrees.
    const std::string side = row.side;
    if (side == "below") {
      // Each check puts the band one pixel into the bars, over their last row on that side.
      EXPECT_EQ(band.top(), bars.bottom() - 1);
    }
    if (side == "above") {
      EXPECT_EQ(band.bottom(), bars.top() + 1);
    }
    if (side == "right") {
      EXPECT_EQ(band.left(), bars.right() - 1);
    }
    if (side == "left") {
      EXPECT_EQ(band.right(), bars.left() + 1);
    }
    // The turned font's cell grows from its corner into the band.
    EXPECT_TRUE(band.contains(text)) << text.x() << "," << text.y();
    if (row.angle != 0) {
      EXPECT_TRUE(QRectF(symbolRect).contains(band)) << "a turned band stays inside the object";
    }
  }
}

// Four data characters plus start and stop: 6 × 12 + 5 gaps = 77 units.
TEST_F(Code39Drawing, TextWiderThanTheSymbolIsCentredAndOverhangs) {
  RecordingCanvas canvas;
  Barcode generator = label("1111");  // a 77-unit symbol
  Font large;
  large.height = -60;
  generator.setFont(large);
  generator.drawBarcode(canvas, QRect(100, 0, 77, 87), true);
  ASSERT_EQ(canvas.texts().size(), 1u);
  const int txtWidth = canvas.textWidth(QStringLiteral("1111"));
  ASSERT_GT(txtWidth, 77);
  // With the text wider than 77 the offset is negative, and C++ integer division truncates it
  // toward zero.
  EXPECT_EQ(canvas.texts()[0].at.x(), (77 - txtWidth) / 2) << "div truncates toward zero";
  // The negative offset puts the text's left end before the object's left edge at 100.
  EXPECT_LT(canvas.texts()[0].deviceAt.x(), 100);
}

}  // namespace

}  // namespace guias

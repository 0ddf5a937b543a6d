#include "labels/barcode/barcode.h"
#include "labels/barcode/barcode_tables.h"
#include "labels/barcode/code_page.h"
#include "labels/template/frx_error.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// ISO/IEC 16388, Table 1, written out here on its own: for each character its
// nine elements (bar, space, bar, ...), 1 for a wide element, and its check value.
struct TIsoRow {
  char Character;
  const char* Wide;
  int Value;
};
const TIsoRow Iso16388[] = {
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
std::string Codes(const char* Wide) {
  std::string Result;
  for (int i = 0; i < 9; ++i) {
    const bool Bar = i % 2 == 0;
    Result += Wide[i] == '1' ? (Bar ? '6' : '1') : (Bar ? '5' : '0');
  }
  return Result;
}

std::string Encode(const std::string& Text, bool CheckSum = false, double Ratio = 2.0) {
  TfrxBarcode Generator;
  Generator.SetTyp(bcCode39);
  Generator.SetText(Text);
  Generator.SetChecksum(CheckSum);
  Generator.SetRatio(Ratio);
  return Generator.MakeData();
}

const std::string Star = Codes("010010100");

TEST(Code39Encoding, EveryCharacterGivesItsIsoPatternBetweenStartAndStop) {
  for (const TIsoRow& Row : Iso16388) {
    SCOPED_TRACE(std::string("character '") + Row.Character + "'");
    EXPECT_EQ(Encode(std::string(1, Row.Character)), Star + "0" + Codes(Row.Wide) + "0" + Star);
  }
}

TEST(Code39Encoding, TableOrderAndCheckValuesAreTheStandards) {
  const std::string Order = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
  ASSERT_EQ(Order.size(), static_cast<size_t>(Code39Count));
  std::map<char, int> Values;
  for (const TIsoRow& Row : Iso16388) Values[Row.Character] = Row.Value;
  for (int i = 0; i < Code39Count; ++i) {
    EXPECT_EQ(tabelle_39[i].c, Order[i]) << "entry " << i;
    if (Order[i] != '*') {
      EXPECT_EQ(tabelle_39[i].chk, Values[Order[i]]) << Order[i];
    }
  }
  EXPECT_EQ(tabelle_39[39].chk, 0) << "'*' carries 0";
  EXPECT_STREQ(BCdata[bcCode39].Name, "Code39");
  EXPECT_FALSE(BCdata[bcCode39].num);
}

TEST(Code39Encoding, CheckCharacterIsTheSumModulo43) {
  // 1 + 2 + ... + 8 = 36, the value of "-".
  EXPECT_EQ(Encode("12345678", true), Encode("12345678-"));
  // An empty value sums to 0 and gets "0", never "*".
  EXPECT_EQ(Encode("", true), Star + "0" + Codes("000110100") + "0" + Star);
  // "%" (42) + "1" (1) = 43, remainder 0 again.
  EXPECT_EQ(Encode("%1", true), Encode("%10"));
}

TEST(Code39Encoding, CharactersOutsideTheTableAreSkippedAndStarIsEncodedInside) {
  EXPECT_EQ(Encode("ab#1\xE9" "2"), Encode("12")) << "lowercase is not turned into capitals";
  EXPECT_EQ(Encode("abc"), Star + "0" + Star) << "nothing encodable: start and stop only";
  EXPECT_EQ(Encode("1*2"), Star + "0" + Codes("100100001") + "0" + Star + "0" + Codes("001100001") + "0" + Star);
  EXPECT_EQ(Encode(" A "), Star + "0" + Codes("011000100") + "0" + Codes("100001001") + "0" +
                               Codes("011000100") + "0" + Star)
      << "leading and trailing spaces stay";
}

TEST(Code39Width, FollowsElementCountsAndTheWideRatio) {
  struct TRow {
    const char* Name;
    std::string Text;
    bool CheckSum;
    double Ratio;
    int Width;
    int Wide;
  };
  const TRow Rows[] = {
      {"empty", "", false, 2.0, 25, 2},
      {"label default", "12345678", false, 2.0, 129, 2},
      {"thirteen characters", "7501234567890", false, 2.0, 194, 2},
      {"with check character", "12345678", true, 2.0, 142, 2},
      {"empty with check character", "", true, 2.0, 38, 2},
      {"skipped characters add nothing", "12ab34#5678", false, 2.0, 129, 2},
      {"ratio 1.0 clamps to 2", "12345678", false, 1.0, 129, 2},
      {"ratio 2.5 rounds to even 2", "12345678", false, 2.5, 129, 2},
      {"ratio 2.6 rounds to 3", "12345678", false, 2.6, 16 * 8 + 31, 3},
      {"ratio 5.0 clamps to 3", "12345678", false, 5.0, 16 * 8 + 31, 3},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    TfrxBarcode Generator;
    Generator.SetTyp(bcCode39);
    Generator.SetText(Row.Text);
    Generator.SetChecksum(Row.CheckSum);
    Generator.SetRatio(Row.Ratio);
    EXPECT_EQ(Generator.GetWidth(), Row.Width);
    EXPECT_EQ(Generator.Modules()[0], 1);
    EXPECT_EQ(Generator.Modules()[1], Row.Wide);
  }
}

TEST(Code39Failures, UnknownElementCodeAndUnknownTypeRaiseTheirMessages) {
  TfrxBarcode Generator;
  int Width;
  TfrxBarLineType Kind;
  try {
    Generator.OneBarProps('9', Width, Kind);
    FAIL() << "no error";
  } catch (const EfrxError& Error) {
    EXPECT_EQ(Error.Message(), QStringLiteral("TfrxBarcode: internal Error"));
  }
  Generator.OneBarProps('C', Width, Kind);
  EXPECT_EQ(Kind, black_half);
  Generator.SetTyp(static_cast<TfrxBarcodeType>(23));
  EXPECT_THROW(
      {
        try {
          Generator.MakeData();
        } catch (const EfrxError& Error) {
          EXPECT_EQ(Error.Message(), QStringLiteral("TfrxBarcode: wrong BarcodeType"));
          throw;
        }
      },
      EfrxError);
  Generator.SetTyp(bcCode128B);
  EXPECT_THROW(Generator.MakeData(), EfrxError) << "only Code 39 is built";
}

TEST(CodePage, ConvertsToWindows1252AndBack) {
  EXPECT_EQ(ToSystemCodePage(QStringLiteral("Año €5")), std::string("A\xF1o \x80" "5"));
  EXPECT_EQ(FromSystemCodePage("A\xF1o \x80" "5"), QStringLiteral("Año €5"));
  EXPECT_EQ(ToSystemCodePage(QStringLiteral("中")), "?");
}

class Code39Drawing : public ::testing::Test {
protected:
  void SetUp() override { RequireMetricCompatibleArial(); }

  static TfrxBarcode Label(const std::string& Text, double Angle = 0) {
    TfrxBarcode Generator;
    Generator.SetTyp(bcCode39);
    Generator.SetText(Text);
    Generator.SetAngle(Angle);
    TfrxFont Font;
    Font.Height = -11;
    Generator.SetFont(Font);
    return Generator;
  }
  // The element widths as drawn, left to right, and whether each is a bar.
  static std::vector<std::pair<int, bool>> Elements(const TRecordingCanvas& Canvas) {
    std::vector<std::pair<int, bool>> Result;
    for (const auto& P : Canvas.Polygons())
      Result.emplace_back(P.Points.boundingRect().width(), P.Color == QColor(Qt::black));
    return Result;
  }
};

TEST_F(Code39Drawing, LabelSymbolAtScaleOneHas72UnitBarsAndTextCellAt74) {
  TRecordingCanvas Canvas;
  TfrxBarcode Generator = Label("12345678");
  // The object's device rectangle at scale 1: 129 wide, Round(124.72) - Round(37.80) = 87 high.
  Generator.DrawBarcode(Canvas, QRect(19, 38, 129, 87), true);
  ASSERT_EQ(Canvas.Polygons().size(), 10u * 9 + 9u) << "ten characters of 9 elements and 9 gaps";
  const std::string Data = Generator.MakeData();
  int X = 19;
  for (size_t i = 0; i < Data.size(); ++i) {
    const auto& P = Canvas.Polygons()[i];
    const bool Bar = Data[i] >= '5';
    const int Width = (Data[i] == '6' || Data[i] == '1') ? 2 : 1;
    EXPECT_EQ(P.DeviceCells, QRectF(X, 38, Width, 73)) << "element " << i;
    EXPECT_EQ(P.Color, Bar ? QColor(Qt::black) : QColor(Qt::white)) << "element " << i;
    X += Width;
  }
  EXPECT_EQ(X, 19 + 129) << "the last bar ends on the object's right edge";

  // The text band clears the bars' last row: 72 rows of bars remain.
  ASSERT_EQ(Canvas.Fills().size(), 1u);
  EXPECT_EQ(Canvas.Fills()[0].Device, QRectF(19, 38 + 72, 130, 15));
  ASSERT_EQ(Canvas.Texts().size(), 1u);
  const auto& Text = Canvas.Texts()[0];
  EXPECT_EQ(Text.Text, QStringLiteral("12345678"));
  EXPECT_EQ(Text.DeviceAt.y(), 38 + 74);
  EXPECT_EQ(Text.Font.Height, 11);
  const int TxtWidth = Canvas.TextWidth(QStringLiteral("12345678"));
  EXPECT_EQ(Text.At.x(), (129 - TxtWidth) / 2) << "centred on the symbol";
}

TEST_F(Code39Drawing, StretchPlacesEdgesFromAccumulatedPositionsWithoutRoundingElements) {
  TRecordingCanvas Canvas(203, 203);
  TfrxBarcode Generator = Label("7501234567890");
  const double Scale = 203.0 / 96;
  const int Width = qRound(194 * Scale);  // 410 device pixels for 194 picture units
  Generator.DrawBarcode(Canvas, QRect(40, 80, Width, qRound(87 * Scale)), true);
  const double Zoom = static_cast<double>(Width) / 194;
  int X = 0;
  for (const auto& P : Canvas.Polygons()) {
    const int Units = P.Points.boundingRect().width();
    EXPECT_DOUBLE_EQ(P.DeviceCells.left(), 40 + X * Zoom);
    EXPECT_DOUBLE_EQ(P.DeviceCells.right(), 40 + (X + Units) * Zoom);
    X += Units;
  }
  EXPECT_EQ(X, 194);
}

TEST_F(Code39Drawing, RotationTurnsBarsAndTextTogether) {
  struct TRow {
    double Angle;
    const char* Side;  // where the text band lies, seen on the page
  };
  for (const TRow Row : {TRow{0, "below"}, TRow{90, "right"}, TRow{180, "above"}, TRow{270, "left"}}) {
    SCOPED_TRACE(Row.Angle);
    TRecordingCanvas Canvas;
    TfrxBarcode Generator = Label("AB12", Row.Angle);
    const int Length = Generator.GetWidth();
    const bool Turned = Row.Angle == 90 || Row.Angle == 270;
    const QRect ARect = Turned ? QRect(0, 0, 40, Length) : QRect(0, 0, Length, 40);
    Generator.DrawBarcode(Canvas, ARect, true);
    QRectF Bars;
    for (const auto& P : Canvas.Polygons()) Bars |= P.DeviceCells;
    const QRectF Band = Canvas.Fills().at(0).Device;
    const QPointF Text = Canvas.Texts().at(0).DeviceAt;
    EXPECT_EQ(Canvas.Texts()[0].Font.Orientation, static_cast<int>(Row.Angle) * 10);
    if (Turned) {
      EXPECT_EQ(Bars.top(), 0);
      EXPECT_EQ(Bars.bottom(), Length) << "the symbol fills the object's height";
    } else {
      EXPECT_EQ(Bars.left(), 0);
      EXPECT_EQ(Bars.right(), Length) << "the symbol fills the object's width";
    }
    // The band overlaps the bars' last row, as at 0 degrees.
    const std::string Side = Row.Side;
    if (Side == "below") {
      EXPECT_EQ(Band.top(), Bars.bottom() - 1);
    }
    if (Side == "above") {
      EXPECT_EQ(Band.bottom(), Bars.top() + 1);
    }
    if (Side == "right") {
      EXPECT_EQ(Band.left(), Bars.right() - 1);
    }
    if (Side == "left") {
      EXPECT_EQ(Band.right(), Bars.left() + 1);
    }
    // The turned font's cell grows from its corner into the band.
    EXPECT_TRUE(Band.contains(Text)) << Text.x() << "," << Text.y();
    if (Row.Angle != 0) {
      EXPECT_TRUE(QRectF(ARect).contains(Band)) << "a turned band stays inside the object";
    }
  }
}

TEST_F(Code39Drawing, TextWiderThanTheSymbolIsCentredAndOverhangs) {
  TRecordingCanvas Canvas;
  TfrxBarcode Generator = Label("abcdefghijklmnop");
  Generator.DrawBarcode(Canvas, QRect(100, 0, 25, 87), true);
  ASSERT_EQ(Canvas.Texts().size(), 1u);
  const int TxtWidth = Canvas.TextWidth(QStringLiteral("abcdefghijklmnop"));
  ASSERT_GT(TxtWidth, 25);
  EXPECT_EQ(Canvas.Texts()[0].At.x(), (25 - TxtWidth) / 2) << "div truncates toward zero";
  EXPECT_LT(Canvas.Texts()[0].DeviceAt.x(), 100);
}

}  // namespace

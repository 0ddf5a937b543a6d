/*
 * Exercises TfrxDrawText's layout and drawing by measuring text at a fixed reference height,
 * wrapping it to a width, flagging paragraph ends and placing lines on recording canvases of
 * several resolutions. The fixture hands the drawer its own recording canvas for measuring, then
 * each helper sets font, options, gaps and dimensions before SetText, and reads Lines() or calls
 * DrawText only after that. Wrap, gap and alignment expectations are worked out from the reference
 * digit and space widths checked in the first test. Standalone tests cover IncArray's spreading
 * and MeasureCumulative against a device whose widths saturate.
 */
#include "labels/render/draw_text.h"
#include "platform/canvas_font.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using TLine = TfrxDrawText::TLine;

// Repeats "1234567890" and cuts it to Count characters, so Digits(12) is "123456789012" and
// Digits(0) is empty; all digits share one width, which keeps line lengths countable.
QString Digits(int Count) {
  QString Result;
  while (Result.size() < Count) Result += QStringLiteral("1234567890");
  return Result.left(Count);
}

// Only Height and Style are set; per the first test, a height of -11 gives an 8-point font and -13
// a larger one.
TfrxFont Arial(int Height, TFontStyles Style = {}) {
  TfrxFont Font;
  Font.Height = Height;
  Font.Style = Style;
  return Font;
}

class DrawTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The drawer measures through the fixture's Canvas from here on, so every Layout and Prepare
    // call relies on this having run first.
    RequireMetricCompatibleArial();
    Drawer.UseMeasuringCanvasOf(Canvas);
  }

  // Lays Text out in a rectangle W report units wide, in 8-point Arial.
  std::vector<TLine> Layout(const QStringList& Text, int W, double ParagraphGap = 0, bool WordWrap = true) {
    Drawer.SetFont(Arial(-11));
    Drawer.SetOptions(WordWrap, false, false, false, true, true, 0);
    Drawer.SetGaps(ParagraphGap, 0, 2);
    // Scale 1 with identical report and device rectangles makes report units and device pixels
    // coincide, leaving W as the only thing that changes the wrap.
    Drawer.SetDimensions(1, 1, 1, {0, 0, W, 40}, {0, 0, W, 40});
    Drawer.SetText(Text);
    return Drawer.Lines();
  }

  // Prepares Text for drawing on a canvas of Dpi, in the description memo's
  // rectangles (Original in report units, the device one scaled to match).
  void Prepare(const QStringList& Text, int Dpi, bool Printer, const TfrxFont& Font = Arial(-11)) {
    // A fresh device per call drops whatever an earlier Prepare recorded.
    Device = std::make_unique<TRecordingCanvas>(Dpi, Dpi, Printer);
    Scale = Dpi / 96.0;
    Drawer.SetFont(Font);
    Drawer.SetOptions(true, false, false, false, true, true, 0);
    Drawer.SetGaps(0, 0, 2);
    // Each of the four numbers is scaled and rounded on its own; at 203 dpi Scale is about 2.1146,
    // so 21 becomes 44 and 9 becomes 19.
    Scaled = {qRound(21 * Scale), qRound(9 * Scale), qRound(358 * Scale), qRound(200 * Scale)};
    Drawer.SetDimensions(Scale, Scale, 1, {21, 9, 358, 200}, Scaled);
    Drawer.SetText(Text);
  }

  TRecordingCanvas Canvas;
  TfrxDrawText Drawer;
  std::unique_ptr<TRecordingCanvas> Device;
  double Scale = 1;
  TDeviceRect Scaled;
};

TEST_F(DrawTextTest, ReferenceMeasuresAreTheFontsOwn) {
  // Liberation Sans (like Arial): digits 1139/2048 em, space 569/2048 em; at
  // the 8-point measuring height of 67 pixels, 37 and 19. The wrap table below
  // is written in these widths.
  Drawer.SetFont(Arial(-11));
  EXPECT_EQ(Drawer.FontSize(), 8);
  EXPECT_EQ(Drawer.MeasuringFontHeight(), 67);
  TCanvasFont Measuring;
  Measuring.Height = 67;
  const std::vector<int> Cum = TCanvasFontMetrics(Measuring).CumulativeAdvances(QStringLiteral("0 "));
  // Asserted rather than expected, since the wrap table below would be meaningless with other
  // widths: 37 for the digit, then 37 + 19 = 56 with the space.
  ASSERT_EQ(Cum, (std::vector<int>{37, 56}));
  // Matches (12.5 + 67) / 6.25 = 12.72 report units, the same sum the alignment test uses for one
  // line.
  EXPECT_NEAR(Drawer.LineHeight(), 12.72, 1e-9);
  Drawer.SetFont(Arial(-13));
  EXPECT_EQ(Drawer.MeasuringFontHeight(), 83);
}

TEST_F(DrawTextTest, WrapsAtTheReferenceWidth) {
  // W = 148 report units: Round(6.25 * 148) = 925 reference pixels, 25 digits.
  struct TRow {
    const char* Name;
    QStringList Text;
    int W;
    double ParagraphGap;
    std::vector<QString> Lines;
  };
  const QString D30 = Digits(30);
  // For the gap row, 148 - 740 / 6.25 leaves 118.4 units, or 740 reference pixels, for exactly 20
  // digits on the first line; the next lines get the full 25, so 50 digits split 20, 25 and 5.
  // With W = 4 only 25 reference pixels fit, less than one digit, so each digit stands alone.
  const TRow Rows[] = {
      {"exact fit stays on one line", {Digits(25)}, 148, 0, {Digits(25)}},
      {"one unit over: a word is cut without hyphen", {Digits(26)}, 148, 0, {Digits(25), QStringLiteral("6")}},
      {"break at the last space, dropping it", {QStringLiteral("123 ") + D30}, 148, 0,
       {QStringLiteral("123"), D30.left(25), D30.mid(25)}},
      {"overflow on the second space: upper line keeps one space",
       {Digits(24) + QStringLiteral("  789")}, 148, 0, {Digits(24) + QStringLiteral(" "), QStringLiteral("789")}},
      {"overflow on the first space: lower line starts with a space",
       {Digits(25) + QStringLiteral("  789")}, 148, 0, {Digits(25), QStringLiteral(" 789")}},
      {"a character wider than the line stands alone", {QStringLiteral("12")}, 4, 0,
       {QStringLiteral("1"), QStringLiteral("2")}},
      {"a single wide unit is never wrapped", {QStringLiteral("8")}, 1, 0, {QStringLiteral("8")}},
      {"an empty paragraph is one space", {QString()}, 148, 0, {QStringLiteral(" ")}},
      {"paragraph gap narrows the first line only", {Digits(50)}, 148, 148 - 740 / 6.25,
       {Digits(20), Digits(50).mid(20, 25), Digits(50).mid(45)}},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    std::vector<QString> Got;
    for (const TLine& Line : Layout(Row.Text, Row.W, Row.ParagraphGap)) Got.push_back(Line.Text);
    EXPECT_EQ(Got, Row.Lines);
  }
  // Without word wrap, 40 digits (1480 reference pixels, past the 925 available) still make one
  // line.
  EXPECT_EQ(Layout({Digits(40)}, 148, 0, /*WordWrap=*/false).size(), 1u);
}

TEST_F(DrawTextTest, LinesCarryParagraphFlags) {
  const std::vector<TLine> Lines = Layout({Digits(26), QStringLiteral("x"), Digits(60)}, 148);
  std::vector<int> Flags;
  for (const TLine& Line : Lines) Flags.push_back(Line.Flags);
  // The paragraphs give lines of 25 and 1 digits, then "x", then 25, 25 and 10, so the flags read
  // 1 for a paragraph's first line, 2 for its last, 3 for a line that is both and 0 for a middle
  // line.
  EXPECT_EQ(Flags, (std::vector<int>{1, 2, 3, 1, 0, 2}));
  // After this, the first line loses its start flag and the last its end flag, both reading 0.
  Drawer.SetParaBreaks(true, true);
  EXPECT_EQ(Drawer.Lines().front().Flags, 0);
  EXPECT_EQ(Drawer.Lines().back().Flags, 0);
}

TEST_F(DrawTextTest, IncArraySpreadsByHalving) {
  struct TRow {
    int Size, Units;
    std::vector<int> Expected;
  };
  for (const TRow& Row : {TRow{8, 3, {0, 1, 0, 0, 1, 0, 1, 0}}, TRow{5, 2, {1, 0, 1, 0, 0}},
                          TRow{5, 1, {0, 1, 0, 0, 0}}, TRow{3, 3, {1, 1, 1}}, TRow{4, 0, {0, 0, 0, 0}}}) {
    std::vector<int> Array(Row.Size, 0);
    // Units increments are scattered over the array rather than packed at one end; 3 over 8 lands
    // on the second, fifth and seventh entries, and 0 units leaves the array untouched.
    TfrxDrawText::IncArray(Array, 1, Row.Size, Row.Units, 1);
    EXPECT_EQ(Array, Row.Expected) << Row.Units << " over " << Row.Size;
  }
  std::vector<int> Negative(5, 10);
  TfrxDrawText::IncArray(Negative, 1, 5, 2, -1);
  // The last argument is what each chosen entry receives, so -1 takes one away: 2 over 5 lowers
  // the first and third entries from 10 to 9.
  EXPECT_EQ(Negative, (std::vector<int>{9, 10, 9, 10, 10}));
}

TEST_F(DrawTextTest, DeviceFontHeightFollowsTheDevice) {
  struct TRow {
    int Dpi;
    bool Printer;
    int Height8, Height10;
  };
  // Heights depend on dpi only, not on printer versus image; at 600 dpi the 8-point height equals
  // the 67-pixel measuring height.
  for (const TRow& Row : {TRow{203, true, 23, 28}, TRow{300, true, 33, 42}, TRow{203, false, 23, 28},
                          TRow{300, false, 33, 42}, TRow{600, true, 67, 83}}) {
    SCOPED_TRACE(Row.Dpi);
    Prepare({QStringLiteral("x")}, Row.Dpi, Row.Printer);
    EXPECT_EQ(Drawer.DeviceFontHeight(*Device), Row.Height8);
    Prepare({QStringLiteral("x")}, Row.Dpi, Row.Printer, Arial(-13));
    EXPECT_EQ(Drawer.DeviceFontHeight(*Device), Row.Height10);
  }
}

TEST_F(DrawTextTest, LineGapsMakeTheBlockAsTallAsAtTheReference) {
  // Three 8-point lines with 2 units of spacing: 38.16 report units of block,
  // 81, 119 and 238 device pixels; the gaps make up what the device lines miss.
  struct TRow {
    int Dpi;
    bool Printer;
    int Gap1, Gap2;
  };
  for (const TRow& Row : {TRow{203, false, 27, 27}, TRow{300, false, 40, 40}, TRow{600, true, 80, 79}}) {
    SCOPED_TRACE(Row.Dpi);
    Prepare({Digits(120)}, Row.Dpi, Row.Printer);
    Drawer.DrawText(*Device, haLeft, vaTop);
    ASSERT_EQ(Device->Texts().size(), 3u);
    EXPECT_EQ(Device->Texts()[0].At, QPoint(Scaled.Left, Scaled.Top));
    // The 600 dpi row steps 80 then 79, so the rounding is spread between gaps instead of
    // repeating one value.
    EXPECT_EQ(Device->Texts()[1].At.y() - Device->Texts()[0].At.y(), Row.Gap1);
    EXPECT_EQ(Device->Texts()[2].At.y() - Device->Texts()[1].At.y(), Row.Gap2);
    EXPECT_EQ(*Device->Texts()[0].Clip, Scaled.ToQRect()) << "clipped to the text rectangle";
  }
}

TEST_F(DrawTextTest, EveryLineIsItsReferenceWidthOnTheDevice) {
  const QString Name = QStringLiteral("TORNILLO HEXAGONAL GALVANIZADO 1/4\" X 2 1/2\" ROSCA CORRIDA CAJA X 100 UNIDADES");
  TCanvasFont Measuring;
  Measuring.Height = 67;
  std::vector<QString> Reference;
  for (const int Dpi : {203, 300, 600}) {
    for (const bool Printer : {false, true}) {
      SCOPED_TRACE(testing::Message() << Dpi << (Printer ? " printer" : " image"));
      Prepare({Name}, Dpi, Printer);
      Drawer.DrawText(*Device, haLeft, vaTop);
      std::vector<QString> Lines;
      for (const auto& Text : Device->Texts()) {
        Lines.push_back(Text.Text);
        // Measuring height 67 is the 600 dpi reference, so W600 * Dpi / 600 is the width this line
        // should take on the device; the drawn advances must sum to within half a pixel of it.
        const int W600 = TCanvasFontMetrics(Measuring).CumulativeAdvances(Text.Text).back();
        int Drawn = 0;
        for (const int A : Text.Advances) Drawn += A;
        EXPECT_LE(std::abs(Drawn - W600 * Dpi / 600.0), 0.5) << Text.Text.toStdString();
        EXPECT_EQ(Text.Advances.size(), static_cast<size_t>(Text.Text.size()));
      }
      // The first of the six dpi and printer pairs sets the expected lines; all later pairs must
      // wrap identically.
      if (Reference.empty()) Reference = Lines;
      EXPECT_EQ(Lines, Reference) << "the same lines on every device";
      EXPECT_GE(Lines.size(), 2u);
    }
  }
}

TEST_F(DrawTextTest, AlignmentPlacesBlockAndLines) {
  Prepare({QStringLiteral("ABC")}, 203, false);
  const int Needed = 27;  // one 8-point line at 203 dpi: Round((12.5 + 67) / 6.25 * 2.1146)
  const int Wide = TCanvasFontMetrics([] {
                     TCanvasFont F;
                     F.Height = 67;
                     return F;
                   }()).CumulativeAdvances(QStringLiteral("ABC")).back();
  // The reference width of "ABC" is turned into report units by dividing by 6.25, then into device
  // pixels by Scale.
  const int Width = qRound(Wide / 6.25 * Scale);
  struct TRow {
    TfrxHAlign H;
    TfrxVAlign V;
    QPoint At;
  };
  for (const TRow& Row :
       {TRow{haRight, vaBottom, QPoint(Scaled.Right - Width, Scaled.Bottom - Needed)},
        TRow{haCenter, vaCenter,
             QPoint(Scaled.Left + static_cast<int>(std::nearbyint((Scaled.Width() - Width) / 2.0)),
                    Scaled.Top + static_cast<int>(std::nearbyint((Scaled.Height() - Needed) / 2.0)))}}) {
    // Cleared so that each row checks only its own single text out.
    Device->Clear();
    Drawer.DrawText(*Device, Row.H, Row.V);
    ASSERT_EQ(Device->Texts().size(), 1u);
    EXPECT_EQ(Device->Texts()[0].At, Row.At) << Row.H;
  }
  Prepare({QStringLiteral("ABC")}, 203, false, Arial(-11, fsBold));
  Drawer.DrawText(*Device, haRight, vaTop);
  EXPECT_EQ(Device->Texts().at(0).At.x(),
            Scaled.Right - qRound(TCanvasFontMetrics([] {
                                    TCanvasFont F;
                                    F.Height = 67;
                                    F.Bold = true;
                                    return F;
                                  }()).CumulativeAdvances(QStringLiteral("ABC")).back() /
                                  6.25 * Scale) - 1)
      << "bold text one pixel further left";
}

TEST_F(DrawTextTest, NoLinesDrawNothing) {
  // With no paragraphs there are no lines, and DrawText records no text at all.
  Prepare({}, 203, false);
  Drawer.DrawText(*Device, haLeft, vaTop);
  EXPECT_TRUE(Device->Texts().empty());
}

// A measuring device whose cumulative widths saturate at 32,767, as 16-bit ones do.
class TSaturatingCanvas : public TRecordingCanvas {
public:
  std::vector<int> CumulativeAdvances(const QString& Text) override {
    std::vector<int> Result = TRecordingCanvas::CumulativeAdvances(Text);
    // Every cumulative width above 32,767 is clamped to 32,767, while shorter prefixes pass
    // through unchanged.
    for (int& W : Result) W = std::min(W, 32767);
    return Result;
  }
};

TEST_F(DrawTextTest, SaturatedReadingsAreMeasuredAgain) {
  TSaturatingCanvas Saturating;
  TCanvasFont Font;
  Font.Height = 67;
  Saturating.SetFont(Font);
  Canvas.SetFont(Font);
  const QString Long = Digits(2500);  // 92,500 reference pixels
  // MeasureCumulative has to give the same widths through the clamped device as through the
  // unclamped one, so clamped readings cannot reach its result.
  EXPECT_EQ(MeasureCumulative(Saturating, Long, 3), MeasureCumulative(Canvas, Long, 3));
  // The total reaches 100,000, far beyond 32,767, so the preceding comparison covers widths well
  // past the clamp.
  EXPECT_EQ(MeasureCumulative(Canvas, Long, 3).back(), 2500 * 40);
}

TEST_F(DrawTextTest, ParagraphsBeyondTheWidthBufferWrapWhole) {
  const QString Huge = Digits(40000);
  const std::vector<TLine> Lines = Layout({Huge}, 148);
  QString Joined;
  for (const TLine& Line : Lines) Joined += Line.Text;
  EXPECT_EQ(Joined, Huge);
  // At 25 digits a line, 40000 digits give exactly 1600 lines, and the joined lines equal the
  // input, so no character is lost or repeated.
  EXPECT_EQ(Lines.size(), 1600u);
}

}  // namespace

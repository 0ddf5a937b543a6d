/*
 * Tests a text layout and drawing engine that measures text at a fixed reference font height,
 * wraps it into lines in report units, and then draws those lines on devices of any resolution.
 * Layout tests call setFont, setOptions, setGaps, setDimensions and setText before reading
 * lines(). Drawing tests prepare the same state and then call drawText, which places each line as
 * a recorded string on a RecordingCanvas. The expected numbers come from Arial-compatible metrics:
 * a digit is 37 and a space 19 reference pixels at measuring height 67, and 6.25 reference pixels
 * make one report unit.
 */
#include "labels/render/text_drawer.h"
#include "platform/canvas_font.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>
#include <cmath>

namespace guias {

namespace {

using Line = TextDrawer::Line;

// Repeats the ten-character pattern and cuts it to length, so digits(26) ends in "6" and every
// character has the same 37-pixel advance.
QString digits(int count) {
  QString result;
  while (result.size() < count) result += QStringLiteral("1234567890");
  return result.left(count);
}

// Only height and style are set and the other Font fields keep their defaults; a height of -11 is
// read back as 8 points.
Font arial(int height, FontStyles style = {}) {
  Font font;
  font.height = height;
  font.style = style;
  return font;
}

class TextDrawerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before any measuring, because every expected width in these tests depends on
    // Arial-compatible metrics.
    requireMetricCompatibleArial();
    // Layout measures through m_canvas, so its font metrics decide every line break below.
    m_drawer.useMeasuringCanvasOf(m_canvas);
  }

  // Lays Text out in a rectangle W report units wide, in 8-point Arial.
  std::vector<Line> layout(const QStringList& text, int w, double paragraphGap = 0, bool wordWrap = true) {
    m_drawer.setFont(arial(-11));
    m_drawer.setOptions(wordWrap, false, false, false, true, true, 0);
    m_drawer.setGaps(paragraphGap, 0, 2);
    // Both rectangles are equal and the scales are 1, so layout happens directly in report units
    // and only W matters; the 40-unit height does not cap lines(), as the 1600-line test shows.
    m_drawer.setDimensions(1, 1, 1, {0, 0, w, 40}, {0, 0, w, 40});
    m_drawer.setText(text);
    return m_drawer.lines();
  }

  // Prepares Text for drawing on a canvas of Dpi, in the description memo's
  // rectangles (Original in report units, the device one scaled to match).
  void prepare(const QStringList& text, int dpi, bool printer, const Font& font = arial(-11)) {
    m_device = std::make_unique<RecordingCanvas>(dpi, dpi, printer);
    m_scale = dpi / 96.0;
    m_drawer.setFont(font);
    m_drawer.setOptions(true, false, false, false, true, true, 0);
    m_drawer.setGaps(0, 0, 2);
    // Each coordinate is scaled and rounded on its own; for example, at 203 dpi the left edge 21
    // becomes qRound(21 * 2.1146) = 44.
    m_scaled = {qRound(21 * m_scale), qRound(9 * m_scale), qRound(358 * m_scale), qRound(200 * m_scale)};
    m_drawer.setDimensions(m_scale, m_scale, 1, {21, 9, 358, 200}, m_scaled);
    m_drawer.setText(text);
  }

  RecordingCanvas m_canvas;
  TextDrawer m_drawer;
  std::unique_ptr<RecordingCanvas> m_device;
  double m_scale = 1;
  DeviceRect m_scaled;
};

TEST_F(TextDrawerTest, ReferenceMeasuresAreTheFontsOwn) {
  // Liberation Sans (like Arial): digits 1139/2048 em, space 569/2048 em; at
  // the 8-point measuring height of 67 pixels, 37 and 19. The wrap table below
  // is written in these widths.
  m_drawer.setFont(arial(-11));
  // A height of -11 is 8 points, and its measuring height of 67 is used for all wrap widths.
  EXPECT_EQ(m_drawer.fontSize(), 8);
  EXPECT_EQ(m_drawer.measuringFontHeight(), 67);
  CanvasFont measuring;
  measuring.height = 67;
  const std::vector<int> cum = CanvasFontMetrics(measuring).cumulativeAdvances(QStringLiteral("0 "));
  ASSERT_EQ(cum, (std::vector<int>{37, 56}));
  // 12.72 report units is (12.5 + 67) reference pixels divided by 6.25, the same sum the alignment
  // test uses for one line.
  EXPECT_NEAR(m_drawer.lineHeight(), 12.72, 1e-9);
  m_drawer.setFont(arial(-13));
  EXPECT_EQ(m_drawer.measuringFontHeight(), 83);
}

TEST_F(TextDrawerTest, WrapsAtTheReferenceWidth) {
  // W = 148 report units: Round(6.25 * 148) = 925 reference pixels, 25 digits.
  struct Row {
    const char* name;
    QStringList text;
    int w;
    double paragraphGap;
    std::vector<QString> lines;
  };
  const QString d30 = digits(30);
  // The "one unit over" row needs 26 * 37 = 962 pixels against 925. In the last row the gap is 148
  // - 118.4 = 29.6 units, which leaves 118.4 units, or 740 pixels, for the first line: exactly 20
  // digits. The following line takes 25 digits and the last line takes the remaining 5.
  const Row rows[] = {
      {"exact fit stays on one line", {digits(25)}, 148, 0, {digits(25)}},
      {"one unit over: a word is cut without hyphen", {digits(26)}, 148, 0, {digits(25), QStringLiteral("6")}},
      {"break at the last space, dropping it",
       {QStringLiteral("123 ") + d30},
       148,
       0,
       {QStringLiteral("123"), d30.left(25), d30.mid(25)}},
      {"overflow on the second space: upper line keeps one space",
       {digits(24) + QStringLiteral("  789")},
       148,
       0,
       {digits(24) + QStringLiteral(" "), QStringLiteral("789")}},
      {"overflow on the first space: lower line starts with a space",
       {digits(25) + QStringLiteral("  789")},
       148,
       0,
       {digits(25), QStringLiteral(" 789")}},
      {"a character wider than the line stands alone",
       {QStringLiteral("12")},
       4,
       0,
       {QStringLiteral("1"), QStringLiteral("2")}},
      {"a single wide unit is never wrapped", {QStringLiteral("8")}, 1, 0, {QStringLiteral("8")}},
      {"an empty paragraph is one space", {QString()}, 148, 0, {QStringLiteral(" ")}},
      {"paragraph gap narrows the first line only",
       {digits(50)},
       148,
       148 - 740 / 6.25,
       {digits(20), digits(50).mid(20, 25), digits(50).mid(45)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<QString> got;
    // layout() sets font, options, gaps and dimensions again on every call, so no row depends on
    // state left by an earlier row.
    for (const Line& line : layout(row.text, row.w, row.paragraphGap)) got.push_back(line.text);
    EXPECT_EQ(got, row.lines);
  }
  // With word wrap off, 40 digits (1480 pixels) stay on one line even though they are wider than
  // 925.
  EXPECT_EQ(layout({digits(40)}, 148, 0, /*wordWrap=*/false).size(), 1u);
}

TEST_F(TextDrawerTest, LinesCarryParagraphFlags) {
  const std::vector<Line> lines = layout({digits(26), QStringLiteral("x"), digits(60)}, 148);
  std::vector<int> flags;
  for (const Line& line : lines) flags.push_back(line.flags.toInt());
  // Flag 1 marks a paragraph's first line and flag 2 its last line. The single-line "x" therefore
  // carries 3, and the middle line of the 60-digit paragraph (25 + 25 + 10) carries 0.
  EXPECT_EQ(flags, (std::vector<int>{1, 2, 3, 1, 0, 2}));
  // No new setText is needed: lines() reflects the paragraph-break setting and reports 0 on the
  // text's first and last lines.
  m_drawer.setParaBreaks(true, true);
  EXPECT_EQ(m_drawer.lines().front().flags.toInt(), 0);
  EXPECT_EQ(m_drawer.lines().back().flags.toInt(), 0);
}

TEST_F(TextDrawerTest, IncArraySpreadsByHalving) {
  struct Row {
    int size, units;
    std::vector<int> expected;
  };
  // Each row spreads `units` increments over `size` slots. Three over eight land at indices 1, 4
  // and 6, and two over five land at 0 and 2. Three over three fill every slot, and zero changes
  // nothing.
  for (const Row& row : {Row{8, 3, {0, 1, 0, 0, 1, 0, 1, 0}}, Row{5, 2, {1, 0, 1, 0, 0}}, Row{5, 1, {0, 1, 0, 0, 0}},
                         Row{3, 3, {1, 1, 1}}, Row{4, 0, {0, 0, 0, 0}}}) {
    std::vector<int> array(row.size, 0);
    // The last argument is the amount added to each chosen slot, as the case with -1 below shows.
    TextDrawer::incArray(array, 1, row.size, row.units, 1);
    EXPECT_EQ(array, row.expected) << row.units << " over " << row.size;
  }
  std::vector<int> negative(5, 10);
  TextDrawer::incArray(negative, 1, 5, 2, -1);
  EXPECT_EQ(negative, (std::vector<int>{9, 10, 9, 10, 10}));
}

TEST_F(TextDrawerTest, DeviceFontHeightFollowsTheDevice) {
  struct Row {
    int dpi;
    bool printer;
    int height8, height10;
  };
  // Printer and image devices at the same dpi give the same heights. At 600 dpi the device heights
  // equal the measuring heights 67 and 83.
  for (const Row& row : {Row{203, true, 23, 28}, Row{300, true, 33, 42}, Row{203, false, 23, 28},
                         Row{300, false, 33, 42}, Row{600, true, 67, 83}}) {
    SCOPED_TRACE(row.dpi);
    prepare({QStringLiteral("x")}, row.dpi, row.printer);
    EXPECT_EQ(m_drawer.deviceFontHeight(*m_device), row.height8);
    prepare({QStringLiteral("x")}, row.dpi, row.printer, arial(-13));
    EXPECT_EQ(m_drawer.deviceFontHeight(*m_device), row.height10);
  }
}

TEST_F(TextDrawerTest, LineGapsMakeTheBlockAsTallAsAtTheReference) {
  // Three 8-point lines with 2 units of spacing: 38.16 report units of block,
  // 81, 119 and 238 device pixels; the gaps make up what the device lines miss.
  struct Row {
    int dpi;
    bool printer;
    int gap1, gap2;
  };
  // At 203 dpi one line is 12.72 * 2.1146 ≈ 26.9 pixels, so both gaps are 27. At 600 dpi a line is
  // 79.5 pixels, and the gaps are 80 and 79 rather than rounding the same way twice.
  for (const Row& row : {Row{203, false, 27, 27}, Row{300, false, 40, 40}, Row{600, true, 80, 79}}) {
    SCOPED_TRACE(row.dpi);
    prepare({digits(120)}, row.dpi, row.printer);
    m_drawer.drawText(*m_device, HAlign::Left, VAlign::Top);
    ASSERT_EQ(m_device->texts().size(), 3u);
    EXPECT_EQ(m_device->texts()[0].at, QPoint(m_scaled.left, m_scaled.top));
    EXPECT_EQ(m_device->texts()[1].at.y() - m_device->texts()[0].at.y(), row.gap1);
    EXPECT_EQ(m_device->texts()[2].at.y() - m_device->texts()[1].at.y(), row.gap2);
    // Drawing is clipped to the scaled text rectangle, not to the whole device.
    EXPECT_EQ(*m_device->texts()[0].clip, m_scaled.toQRect()) << "clipped to the text rectangle";
  }
}

TEST_F(TextDrawerTest, EveryLineIsItsReferenceWidthOnTheDevice) {
  const QString name =
      QStringLiteral("TORNILLO HEXAGONAL GALVANIZADO 1/4\" X 2 1/2\" ROSCA CORRIDA CAJA X 100 UNIDADES");
  CanvasFont measuring;
  measuring.height = 67;
  std::vector<QString> reference;
  for (const int dpi : {203, 300, 600}) {
    for (const bool printer : {false, true}) {
      SCOPED_TRACE(testing::Message() << dpi << (printer ? " printer" : " image"));
      prepare({name}, dpi, printer);
      m_drawer.drawText(*m_device, HAlign::Left, VAlign::Top);
      std::vector<QString> lines;
      for (const auto& text : m_device->texts()) {
        lines.push_back(text.text);
        // The line's width at height 67, taken as the 600 dpi reference, is scaled by dpi / 600
        // below.
        const int w600 = CanvasFontMetrics(measuring).cumulativeAdvances(text.text).back();
        int drawn = 0;
        for (const int a : text.advances) drawn += a;
        // The drawn advances of a line must sum to within half a device pixel of its reference
        // width, so per-character rounding never accumulates along the line.
        EXPECT_LE(std::abs(drawn - w600 * dpi / 600.0), 0.5) << text.text.toStdString();
        // Exactly one advance per character is passed with each drawn string.
        EXPECT_EQ(text.advances.size(), static_cast<size_t>(text.text.size()));
      }
      if (reference.empty()) reference = lines;
      // Breaks are decided from reference measurement, so all six devices must produce the same
      // lines as the first one.
      EXPECT_EQ(lines, reference) << "the same lines on every device";
      EXPECT_GE(lines.size(), 2u);
    }
  }
}

TEST_F(TextDrawerTest, AlignmentPlacesBlockAndLines) {
  prepare({QStringLiteral("ABC")}, 203, false);
  const int needed = 27;  // one 8-point line at 203 dpi: Round((12.5 + 67) / 6.25 * 2.1146)
  const int wide = CanvasFontMetrics([] {
                     CanvasFont f;
                     f.height = 67;
                     return f;
                   }())
                       .cumulativeAdvances(QStringLiteral("ABC"))
                       .back();
  // Converts reference pixels to report units by dividing by 6.25, then to device pixels with the
  // device scale.
  const int width = qRound(wide / 6.25 * m_scale);
  struct Row {
    HAlign h;
    VAlign v;
    QPoint at;
  };
  // Right and bottom alignment subtract the text width and block height from the rectangle's right
  // and bottom edges. Centring rounds half of the spare space with nearbyint.
  for (const Row& row :
       {Row{HAlign::Right, VAlign::Bottom, QPoint(m_scaled.right - width, m_scaled.bottom - needed)},
        Row{HAlign::Center, VAlign::Center,
            QPoint(m_scaled.left + static_cast<int>(std::nearbyint((m_scaled.width() - width) / 2.0)),
                   m_scaled.top + static_cast<int>(std::nearbyint((m_scaled.height() - needed) / 2.0)))}}) {
    // Clears the earlier records so that only this draw's strings are counted.
    m_device->clear();
    m_drawer.drawText(*m_device, row.h, row.v);
    ASSERT_EQ(m_device->texts().size(), 1u);
    EXPECT_EQ(m_device->texts()[0].at, row.at) << static_cast<int>(row.h);
  }
  // Bold text is measured with the bold flag at height 67, and lands one pixel left of the plain
  // right-alignment formula.
  prepare({QStringLiteral("ABC")}, 203, false, arial(-11, FontStyle::Bold));
  m_drawer.drawText(*m_device, HAlign::Right, VAlign::Top);
  EXPECT_EQ(m_device->texts().at(0).at.x(), m_scaled.right -
                                                qRound(CanvasFontMetrics([] {
                                                         CanvasFont f;
                                                         f.height = 67;
                                                         f.bold = true;
                                                         return f;
                                                       }())
                                                           .cumulativeAdvances(QStringLiteral("ABC"))
                                                           .back() /
                                                       6.25 * m_scale) -
                                                1)
      << "bold text one pixel further left";
}

TEST_F(TextDrawerTest, NoLinesDrawNothing) {
  // An empty text list yields no lines, so drawText records no strings.
  prepare({}, 203, false);
  m_drawer.drawText(*m_device, HAlign::Left, VAlign::Top);
  EXPECT_TRUE(m_device->texts().empty());
}

// A measuring device whose cumulative widths saturate at 32,767, as 16-bit ones do.
class SaturatingCanvas : public RecordingCanvas {
 public:
  // Clamps each cumulative width from the base canvas at 32,767, so text wider than that reads as
  // a flat run of 32,767 at its end.
  std::vector<int> cumulativeAdvances(const QString& text) override {
    std::vector<int> result = RecordingCanvas::cumulativeAdvances(text);
    for (int& w : result) w = std::min(w, 32767);
    return result;
  }
};

TEST_F(TextDrawerTest, SaturatedReadingsAreMeasuredAgain) {
  SaturatingCanvas saturating;
  CanvasFont font;
  font.height = 67;
  saturating.setFont(font);
  m_canvas.setFont(font);
  const QString longValue = digits(2500);  // 92,500 reference pixels
  // 2500 digits go far past 32,767, so the equal results show that measureCumulative does not keep
  // saturated readings.
  EXPECT_EQ(measureCumulative(saturating, longValue, 3), measureCumulative(m_canvas, longValue, 3));
  EXPECT_EQ(measureCumulative(m_canvas, longValue, 3).back(), 2500 * 40);
}

TEST_F(TextDrawerTest, ParagraphsBeyondTheWidthBufferWrapWhole) {
  // 40,000 digits at 25 per 148-unit line give 1600 lines. Joining them back unchanged shows that
  // no character is dropped or added at any break.
  const QString huge = digits(40000);
  const std::vector<Line> lines = layout({huge}, 148);
  QString joined;
  for (const Line& line : lines) joined += line.text;
  EXPECT_EQ(joined, huge);
  EXPECT_EQ(lines.size(), 1600u);
}

}  // namespace

}  // namespace guias

/*
 * Checks the Qt canvas's rules for measuring and drawing. Text advances are whole pixels per
 * UTF-16 code unit, have no kerning and match the recording canvas, while resolution comes from
 * the device. Polygons and filled rectangles cover exact pixel cells, clips stack and restore, and
 * textOut places each code unit at the advance it is given. The fixture's helpers read results
 * back from a white image: which columns hold ink, and the bounding box of one colour.
 */
#include "platform/canvas_font.h"
#include "platform/qt/qt_canvas.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace guias {

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { requireMetricCompatibleArial(); }

  static QImage whiteImage(int width, int height, int dpi = 96) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The image stores resolution per metre, so dpi is divided by 0.0254: 96 dpi gives 3779.5,
    // rounded to 3780.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
  }
  // The columns of Row that hold any non-white pixel.
  static std::vector<int> inkColumns(const QImage& image, int top, int bottom) {
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x)
      for (int y = top; y < bottom; ++y)
        if (image.pixel(x, y) != qRgb(255, 255, 255)) {
          columns.push_back(x);
          // One non-white pixel is enough for a column, so the break records each column once and
          // keeps the list ascending.
          break;
        }
    return columns;
  }
  // The bounding box of all pixels of one colour.
  static QRect extent(const QImage& image, QRgb color) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == color) box |= QRect(x, y, 1, 1);
    return box;
  }
};

TEST_F(CanvasTest, ArialMeasuresWithWholePixelAdvancesPerCodeUnitAndNoKerning) {
  CanvasFont font;
  font.height = 67;
  const CanvasFontMetrics metrics(font);
  // Each entry is the running total of advances up to and including that code unit, so the second
  // entry for AV is the pair's full width.
  const std::vector<int> av = metrics.cumulativeAdvances(QStringLiteral("AV"));
  ASSERT_EQ(av.size(), 2u);
  EXPECT_EQ(av[1],
            metrics.cumulativeAdvances(QStringLiteral("A"))[0] + metrics.cumulativeAdvances(QStringLiteral("V"))[0])
      << "a kerned pair must measure as its two letters";
  // Liberation Sans has Arial's advances: "A" is 1366/2048 em.
  EXPECT_EQ(metrics.cumulativeAdvances(QStringLiteral("A"))[0], qRound(1366.0 / 2048 * 67));

  // A character outside the Basic Multilingual Plane takes two UTF-16 code units, making four
  // units in all.
  const QString pair = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
  const std::vector<int> cumulative = metrics.cumulativeAdvances(pair);
  ASSERT_EQ(cumulative.size(), 4u) << "one entry per UTF-16 code unit";
  EXPECT_EQ(cumulative[2], cumulative[1]) << "the second unit of a pair adds nothing";
  EXPECT_GT(cumulative[3], cumulative[2]);
}

TEST_F(CanvasTest, QtAndRecordingCanvasesMeasureAlike) {
  QImage image = whiteImage(10, 10, 203);
  QtCanvas qt(image);
  RecordingCanvas recording(203, 203);
  CanvasFont font;
  font.height = 23;
  font.bold = true;
  qt.setFont(font);
  recording.setFont(font);
  const QString text = QStringLiteral("TORNILLO HEXAGONAL 1/4\" x 2\" ñandú");
  EXPECT_EQ(qt.cumulativeAdvances(text), recording.cumulativeAdvances(text));
  // The measuring canvas reports 600 pixels per inch even though the image it came from is at 203.
  EXPECT_EQ(qt.createMeasuringCanvas()->pixelsPerInchY(), 600);
}

TEST_F(CanvasTest, ResolutionIsTheDevicesAndPrinterCanvasesAreMarked) {
  QImage image = whiteImage(10, 10, 203);
  EXPECT_EQ(QtCanvas(image).pixelsPerInchX(), 203);
  EXPECT_FALSE(QtCanvas(image).isPrinter());

  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath(QStringLiteral("page.pdf")));
  writer.setResolution(600);
  // The PDF writer is marked as a printer, and the canvas takes its resolution from the writer's
  // 600 dpi setting.
  QtCanvas pdf(writer, /*Printer=*/true);
  EXPECT_EQ(pdf.pixelsPerInchX(), 600);
  EXPECT_EQ(pdf.pixelsPerInchY(), 600);
  EXPECT_TRUE(pdf.isPrinter());
}

TEST_F(CanvasTest, PolygonWithOutlineCoversItsCornerCellsUnderAStretch) {
  QImage image = whiteImage(40, 40);
  {
    QtCanvas canvas(image);
    canvas.setTransform(3, 2, 1, 0);
    // Cells 2..3 by 1..4 in picture units: device x 1 + 3*2 .. 1 + 3*4, y 2 .. 10.
    canvas.polygon(QPolygon({QPoint(2, 1), QPoint(2, 4), QPoint(3, 4), QPoint(3, 1)}), Qt::black);
    canvas.resetTransform();
    canvas.fillRect(QRect(30, 30, 2, 3), Qt::red);
  }
  // Both corner points lie inside the box, so the black cells run from column 7 to 12 and from row
  // 2 to 9.
  EXPECT_EQ(extent(image, qRgb(0, 0, 0)), QRect(QPoint(7, 2), QPoint(12, 9)));
  EXPECT_EQ(extent(image, qRgb(255, 0, 0)), QRect(30, 30, 2, 3)) << "right and bottom edges excluded";
}

TEST_F(CanvasTest, ClippingNarrowsAndRestoresAndAnswersVisibility) {
  QImage image = whiteImage(50, 50);
  {
    QtCanvas canvas(image);
    EXPECT_TRUE(canvas.rectVisible(QRect(45, 45, 10, 10)));
    EXPECT_FALSE(canvas.rectVisible(QRect(60, 0, 5, 5))) << "off the device";
    canvas.saveClip();
    // Inside the narrowed clip only pixels 10 to 29 in each direction can be drawn, so the
    // full-image black fill lands there alone.
    canvas.intersectClipRect(QRect(10, 10, 20, 20));
    EXPECT_TRUE(canvas.rectVisible(QRect(0, 0, 11, 11)));
    EXPECT_FALSE(canvas.rectVisible(QRect(30, 30, 5, 5)));
    canvas.fillRect(QRect(0, 0, 50, 50), Qt::black);
    // restoreClip returns to the whole device saved before, so the red square at the right edge is
    // drawn in full.
    canvas.restoreClip();
    EXPECT_TRUE(canvas.rectVisible(QRect(40, 40, 5, 5)));
    canvas.fillRect(QRect(45, 0, 5, 5), Qt::red);
  }
  EXPECT_EQ(extent(image, qRgb(0, 0, 0)), QRect(10, 10, 20, 20));
  EXPECT_EQ(extent(image, qRgb(255, 0, 0)), QRect(45, 0, 5, 5));
}

TEST_F(CanvasTest, TextOutPlacesEveryCodeUnitAtItsGivenAdvanceAndClips) {
  QImage image = whiteImage(400, 60);
  CanvasFont font;
  font.height = 40;
  {
    QtCanvas canvas(image);
    canvas.setFont(font);
    const std::vector<int> own = canvas.cumulativeAdvances(QStringLiteral("l"));
    // Letters "l" 50 pixels apart, far wider than their own advance.
    canvas.textOut(10, 5, QStringLiteral("llll"), {50, 50, 50, 50});
    const QRect clip(0, 0, 140, 60);
    // This line starts at 200, past the clip's right edge at 140, so none of it may leave ink.
    canvas.textOut(200, 5, QStringLiteral("llll"), {50, 50, 50, 50}, &clip);
    EXPECT_LT(own[0], 20);
  }
  const std::vector<int> ink = inkColumns(image, 0, 60);
  ASSERT_FALSE(ink.empty());
  // Group the ink into strokes; each starts 50 pixels after the previous one.
  std::vector<int> starts{ink.front()};
  for (size_t i = 1; i < ink.size(); ++i)
    if (ink[i] > ink[i - 1] + 1) starts.push_back(ink[i]);
  ASSERT_EQ(starts.size(), 4u) << "the clipped line leaves no ink";
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 50);
  EXPECT_LT(starts[0] - 10, 8) << "the cell's left edge is at X";
  const QRect ink0 = extent(image, qRgb(0, 0, 0));
  EXPECT_GE(ink0.top(), 5) << "the cell's top edge is at Y";
}

}  // namespace

}  // namespace guias

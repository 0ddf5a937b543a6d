#include "platform/canvas_font.h"
#include "platform/qt/qt_canvas.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CanvasTest : public ::testing::Test {
protected:
  void SetUp() override { RequireMetricCompatibleArial(); }

  static QImage WhiteImage(int Width, int Height, int Dpi = 96) {
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(Qt::white);
    Image.setDotsPerMeterX(qRound(Dpi / 0.0254));
    Image.setDotsPerMeterY(qRound(Dpi / 0.0254));
    return Image;
  }
  // The columns of Row that hold any non-white pixel.
  static std::vector<int> InkColumns(const QImage& Image, int Top, int Bottom) {
    std::vector<int> Columns;
    for (int X = 0; X < Image.width(); ++X)
      for (int Y = Top; Y < Bottom; ++Y)
        if (Image.pixel(X, Y) != qRgb(255, 255, 255)) {
          Columns.push_back(X);
          break;
        }
    return Columns;
  }
  // The bounding box of all pixels of one colour.
  static QRect Extent(const QImage& Image, QRgb Color) {
    QRect Box;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X)
        if (Image.pixel(X, Y) == Color) Box |= QRect(X, Y, 1, 1);
    return Box;
  }
};

TEST_F(CanvasTest, ArialMeasuresWithWholePixelAdvancesPerCodeUnitAndNoKerning) {
  TCanvasFont Font;
  Font.Height = 67;
  const TCanvasFontMetrics Metrics(Font);
  const std::vector<int> AV = Metrics.CumulativeAdvances(QStringLiteral("AV"));
  ASSERT_EQ(AV.size(), 2u);
  EXPECT_EQ(AV[1], Metrics.CumulativeAdvances(QStringLiteral("A"))[0] +
                       Metrics.CumulativeAdvances(QStringLiteral("V"))[0])
      << "a kerned pair must measure as its two letters";
  // Liberation Sans has Arial's advances: "A" is 1366/2048 em.
  EXPECT_EQ(Metrics.CumulativeAdvances(QStringLiteral("A"))[0], qRound(1366.0 / 2048 * 67));

  const QString Pair = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
  const std::vector<int> Cumulative = Metrics.CumulativeAdvances(Pair);
  ASSERT_EQ(Cumulative.size(), 4u) << "one entry per UTF-16 code unit";
  EXPECT_EQ(Cumulative[2], Cumulative[1]) << "the second unit of a pair adds nothing";
  EXPECT_GT(Cumulative[3], Cumulative[2]);
}

TEST_F(CanvasTest, QtAndRecordingCanvasesMeasureAlike) {
  QImage Image = WhiteImage(10, 10, 203);
  TQtCanvas Qt(Image);
  TRecordingCanvas Recording(203, 203);
  TCanvasFont Font;
  Font.Height = 23;
  Font.Bold = true;
  Qt.SetFont(Font);
  Recording.SetFont(Font);
  const QString Text = QStringLiteral("TORNILLO HEXAGONAL 1/4\" x 2\" ñandú");
  EXPECT_EQ(Qt.CumulativeAdvances(Text), Recording.CumulativeAdvances(Text));
  EXPECT_EQ(Qt.CreateMeasuringCanvas()->PixelsPerInchY(), 600);
}

TEST_F(CanvasTest, ResolutionIsTheDevicesAndPrinterCanvasesAreMarked) {
  QImage Image = WhiteImage(10, 10, 203);
  EXPECT_EQ(TQtCanvas(Image).PixelsPerInchX(), 203);
  EXPECT_FALSE(TQtCanvas(Image).IsPrinter());

  QTemporaryDir Dir;
  QPdfWriter Writer(Dir.filePath(QStringLiteral("page.pdf")));
  Writer.setResolution(600);
  TQtCanvas Pdf(Writer, /*Printer=*/true);
  EXPECT_EQ(Pdf.PixelsPerInchX(), 600);
  EXPECT_EQ(Pdf.PixelsPerInchY(), 600);
  EXPECT_TRUE(Pdf.IsPrinter());
}

TEST_F(CanvasTest, PolygonWithOutlineCoversItsCornerCellsUnderAStretch) {
  QImage Image = WhiteImage(40, 40);
  {
    TQtCanvas Canvas(Image);
    Canvas.SetTransform(3, 2, 1, 0);
    // Cells 2..3 by 1..4 in picture units: device x 1 + 3*2 .. 1 + 3*4, y 2 .. 10.
    Canvas.Polygon(QPolygon({QPoint(2, 1), QPoint(2, 4), QPoint(3, 4), QPoint(3, 1)}), Qt::black);
    Canvas.ResetTransform();
    Canvas.FillRect(QRect(30, 30, 2, 3), Qt::red);
  }
  EXPECT_EQ(Extent(Image, qRgb(0, 0, 0)), QRect(QPoint(7, 2), QPoint(12, 9)));
  EXPECT_EQ(Extent(Image, qRgb(255, 0, 0)), QRect(30, 30, 2, 3)) << "right and bottom edges excluded";
}

TEST_F(CanvasTest, ClippingNarrowsAndRestoresAndAnswersVisibility) {
  QImage Image = WhiteImage(50, 50);
  {
    TQtCanvas Canvas(Image);
    EXPECT_TRUE(Canvas.RectVisible(QRect(45, 45, 10, 10)));
    EXPECT_FALSE(Canvas.RectVisible(QRect(60, 0, 5, 5))) << "off the device";
    Canvas.SaveClip();
    Canvas.IntersectClipRect(QRect(10, 10, 20, 20));
    EXPECT_TRUE(Canvas.RectVisible(QRect(0, 0, 11, 11)));
    EXPECT_FALSE(Canvas.RectVisible(QRect(30, 30, 5, 5)));
    Canvas.FillRect(QRect(0, 0, 50, 50), Qt::black);
    Canvas.RestoreClip();
    EXPECT_TRUE(Canvas.RectVisible(QRect(40, 40, 5, 5)));
    Canvas.FillRect(QRect(45, 0, 5, 5), Qt::red);
  }
  EXPECT_EQ(Extent(Image, qRgb(0, 0, 0)), QRect(10, 10, 20, 20));
  EXPECT_EQ(Extent(Image, qRgb(255, 0, 0)), QRect(45, 0, 5, 5));
}

TEST_F(CanvasTest, TextOutPlacesEveryCodeUnitAtItsGivenAdvanceAndClips) {
  QImage Image = WhiteImage(400, 60);
  TCanvasFont Font;
  Font.Height = 40;
  {
    TQtCanvas Canvas(Image);
    Canvas.SetFont(Font);
    const std::vector<int> Own = Canvas.CumulativeAdvances(QStringLiteral("l"));
    // Letters "l" 50 pixels apart, far wider than their own advance.
    Canvas.TextOut(10, 5, QStringLiteral("llll"), {50, 50, 50, 50});
    const QRect Clip(0, 0, 140, 60);
    Canvas.TextOut(200, 5, QStringLiteral("llll"), {50, 50, 50, 50}, &Clip);
    EXPECT_LT(Own[0], 20);
  }
  const std::vector<int> Ink = InkColumns(Image, 0, 60);
  ASSERT_FALSE(Ink.empty());
  // Group the ink into strokes; each starts 50 pixels after the previous one.
  std::vector<int> Starts{Ink.front()};
  for (size_t i = 1; i < Ink.size(); ++i)
    if (Ink[i] > Ink[i - 1] + 1) Starts.push_back(Ink[i]);
  ASSERT_EQ(Starts.size(), 4u) << "the clipped line leaves no ink";
  for (size_t i = 1; i < Starts.size(); ++i) EXPECT_EQ(Starts[i] - Starts[i - 1], 50);
  EXPECT_LT(Starts[0] - 10, 8) << "the cell's left edge is at X";
  const QRect Ink0 = Extent(Image, qRgb(0, 0, 0));
  EXPECT_GE(Ink0.top(), 5) << "the cell's top edge is at Y";
}

}  // namespace

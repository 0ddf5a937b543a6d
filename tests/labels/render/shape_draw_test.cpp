// Boxes, ellipses, lines and pictures drawn through the Qt canvas on an
// image at printer resolutions: where their pixels land against their bounds.
#include "labels/render/text_drawer.h"
#include "labels/render/view_dispatch.h"
#include "labels/template/line_view.h"
#include "labels/template/picture_view.h"
#include "labels/template/shape_view.h"
#include "labels/template/variables.h"
#include "platform/qt/qt_canvas.h"

#include <gtest/gtest.h>
#include <QImage>
#include <cmath>

namespace guias {

namespace {

constexpr double unitsPerMm = 3.77953;
constexpr Color green = 0x00C000;
constexpr Color blue = 0x0000FF;

// Bounds in millimetres: 10 mm from the paper's corner, 40 × 20 mm.
void placeIn(View& view, double heightMm = 20) {
  view.setBounds(10 * unitsPerMm, 10 * unitsPerMm, 40 * unitsPerMm, heightMm * unitsPerMm);
}

// The view drawn at Dpi on a white 60 × 40 mm paper.
QImage drawAt(View& view, int dpi) {
  QImage image(qRound(60 / 25.4 * dpi), qRound(40 / 25.4 * dpi), QImage::Format_RGB32);
  image.fill(Qt::white);
  QtCanvas canvas(image);
  TextDrawer textDrawer;
  const Variables variables;
  drawView(view, canvas, {dpi / 96.0, dpi / 96.0, 0, 0}, {{textDrawer, variables}});
  return image;
}

// An edge of the bounds on the device, unrounded: Mm from the paper's corner.
double device(double mm, int dpi) { return mm / 25.4 * dpi; }

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
bool isBlack(const QImage& image, int x, int y) { return at(image, x, y) == QColor(Qt::black); }

// The first black run along a row (or a column) from Start in Step's direction: where it begins and its length.
struct BlackRun {
  int start = -1;
  int length = 0;
  double centre() const { return start + length / 2.0; }
};
BlackRun blackRun(const QImage& image, int line, bool vertical, int start, int step) {
  BlackRun run;
  const int limit = vertical ? image.height() : image.width();
  auto black = [&](int i) { return vertical ? isBlack(image, line, i) : isBlack(image, i, line); };
  int i = start;
  while (i >= 0 && i < limit && !black(i)) i += step;
  const int first = i;
  while (i >= 0 && i < limit && black(i)) i += step;
  if (first < 0 || first >= limit) return run;
  run.length = std::abs(i - first);
  run.start = std::min(first, i - step);
  return run;
}

class ShapeDrawTest : public ::testing::TestWithParam<int> {};

// A 0.5 mm line centred on each edge of the bounds, within half a pixel,
// exactly as many whole pixels wide as 0.5 mm rounds to; the fill inside it.
TEST_P(ShapeDrawTest, BoxLineIsCentredOnItsBoundsAndFilledInside) {
  const int dpi = GetParam();
  ShapeView box;
  placeIn(box);
  box.lineWidth = 0.5 * unitsPerMm;
  box.fillColor = green;
  const QImage image = drawAt(box, dpi);
  const int width = qRound(box.lineWidth * dpi / 96.0);
  const int midY = qRound(device(20, dpi));
  const int midX = qRound(device(30, dpi));
  const BlackRun left = blackRun(image, midY, false, 0, 1);
  const BlackRun right = blackRun(image, midY, false, image.width() - 1, -1);
  const BlackRun top = blackRun(image, midX, true, 0, 1);
  const BlackRun bottom = blackRun(image, midX, true, image.height() - 1, -1);
  EXPECT_NEAR(left.centre(), device(10, dpi), 0.5);
  EXPECT_NEAR(right.centre(), device(50, dpi), 0.5);
  EXPECT_NEAR(top.centre(), device(10, dpi), 0.5);
  EXPECT_NEAR(bottom.centre(), device(30, dpi), 0.5);
  for (const BlackRun& side : {left, right, top, bottom}) EXPECT_EQ(side.length, width);
  EXPECT_EQ(at(image, left.start + width, midY), toQColor(green)) << "the fill meets the line";
  EXPECT_EQ(at(image, left.start - 1, midY), QColor(Qt::white));
  EXPECT_EQ(at(image, midX, midY), toQColor(green));
  EXPECT_TRUE(isBlack(image, left.start, top.start)) << "the corners are closed";
}

TEST_P(ShapeDrawTest, EllipseTouchesTheMiddleOfEachEdgeAndLeavesTheCornersBlank) {
  const int dpi = GetParam();
  ShapeView ellipse;
  ellipse.shape = ShapeKind::Ellipse;
  placeIn(ellipse);
  ellipse.lineWidth = 0.5 * unitsPerMm;
  ellipse.fillColor = blue;
  const QImage image = drawAt(ellipse, dpi);
  const int width = qRound(ellipse.lineWidth * dpi / 96.0);
  const int midY = qRound(device(20, dpi));
  const int midX = qRound(device(30, dpi));
  const BlackRun left = blackRun(image, midY, false, 0, 1);
  const BlackRun right = blackRun(image, midY, false, image.width() - 1, -1);
  const BlackRun top = blackRun(image, midX, true, 0, 1);
  EXPECT_NEAR(left.centre(), device(10, dpi), 1.0);
  EXPECT_NEAR(right.centre(), device(50, dpi), 1.0);
  EXPECT_NEAR(top.centre(), device(10, dpi), 1.0);
  EXPECT_NEAR(left.length, width, 1);
  EXPECT_NEAR(top.length, width, 1);
  EXPECT_EQ(at(image, midX, midY), toQColor(blue));
  const int cornerX = qRound(device(11, dpi));
  const int cornerY = qRound(device(11, dpi));
  EXPECT_EQ(at(image, cornerX, cornerY), QColor(Qt::white)) << "inside the bounds, outside the ellipse";
}

TEST_P(ShapeDrawTest, HorizontalLineRunsTheWidthOfItsBoundsCentredOnItsTop) {
  const int dpi = GetParam();
  LineView line;
  placeIn(line, 0);
  line.lineWidth = 0.5 * unitsPerMm;
  const QImage image = drawAt(line, dpi);
  const BlackRun across = blackRun(image, qRound(device(30, dpi)), true, 0, 1);
  EXPECT_EQ(across.length, qRound(line.lineWidth * dpi / 96.0));
  EXPECT_NEAR(across.centre(), device(10, dpi), 0.5);
  const BlackRun along = blackRun(image, across.start, false, 0, 1);
  EXPECT_NEAR(along.start, device(10, dpi), 0.5) << "square-cut ends at the bounds";
  EXPECT_NEAR(along.start + along.length, device(50, dpi), 0.5);
}

// Falling from the top-left corner, or rising from the bottom-left one: the
// line passes through the bounds' centre, its width measured across it.
TEST_P(ShapeDrawTest, SlantedLineRunsFromCornerToCorner) {
  const int dpi = GetParam();
  for (const bool rising : {false, true}) {
    SCOPED_TRACE(rising ? "rising" : "falling");
    LineView line;
    placeIn(line);
    line.rising = rising;
    line.lineWidth = 0.5 * unitsPerMm;
    const QImage image = drawAt(line, dpi);
    // At a quarter of the way along, a vertical cut of the line is its width
    // over the cosine of its slope (2 : 1 here).
    const double quarterX = device(20, dpi);
    const double quarterY = device(rising ? 25 : 15, dpi);
    const BlackRun cut = blackRun(image, qRound(quarterX), true, 0, 1);
    EXPECT_NEAR(cut.centre(), quarterY, 1.0);
    const double expected = line.lineWidth * dpi / 96.0 * std::hypot(2, 1) / 2;
    EXPECT_NEAR(cut.length, expected, 1.0);
    EXPECT_TRUE(isBlack(image, qRound(device(30, dpi)), qRound(device(20, dpi))));
    const int blankCornerY = qRound(device(rising ? 29 : 11, dpi));
    EXPECT_EQ(at(image, qRound(device(11, dpi)), blankCornerY), QColor(Qt::white));
  }
}

TEST_P(ShapeDrawTest, PictureFillsItsBoundsTurnedCounterClockwise) {
  const int dpi = GetParam();
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.setPixelColor(0, 0, Qt::red);
  picture.setPixelColor(1, 0, Qt::green);
  picture.setPixelColor(0, 1, Qt::blue);
  picture.setPixelColor(1, 1, Qt::yellow);
  struct Turn {
    int rotation;
    Qt::GlobalColor topLeft, topRight, bottomLeft, bottomRight;
  };
  for (const Turn& turn :
       {Turn{0, Qt::red, Qt::green, Qt::blue, Qt::yellow}, Turn{90, Qt::green, Qt::yellow, Qt::red, Qt::blue},
        Turn{180, Qt::yellow, Qt::blue, Qt::green, Qt::red}, Turn{270, Qt::blue, Qt::red, Qt::yellow, Qt::green}}) {
    SCOPED_TRACE(turn.rotation);
    PictureView view;
    placeIn(view);
    view.picture = picture;
    view.rotation = turn.rotation;
    const QImage image = drawAt(view, dpi);
    auto quadrant = [&](double xMm, double yMm) {
      return at(image, qRound(device(xMm, dpi)), qRound(device(yMm, dpi)));
    };
    EXPECT_EQ(quadrant(20, 15), QColor(turn.topLeft));
    EXPECT_EQ(quadrant(40, 15), QColor(turn.topRight));
    EXPECT_EQ(quadrant(20, 25), QColor(turn.bottomLeft));
    EXPECT_EQ(quadrant(40, 25), QColor(turn.bottomRight));
    // The picture's edges are the bounds' edges, within half a pixel.
    const int midY = qRound(device(15, dpi));
    int first = 0;
    while (at(image, first, midY) == QColor(Qt::white)) ++first;
    int last = image.width() - 1;
    while (at(image, last, midY) == QColor(Qt::white)) --last;
    EXPECT_NEAR(first, device(10, dpi), 0.5);
    EXPECT_NEAR(last + 1, device(50, dpi), 0.5);
  }
}

// A shape without a line colour, or with a line of width 0, draws only its
// fill; a line without colour draws nothing.
TEST_P(ShapeDrawTest, ShapesWithoutLineOrColourDrawOnlyTheirFill) {
  const int dpi = GetParam();
  ShapeView box;
  placeIn(box);
  box.lineWidth = 0;
  box.fillColor = green;
  QImage image = drawAt(box, dpi);
  const int midY = qRound(device(20, dpi));
  int first = 0;
  while (at(image, first, midY) == QColor(Qt::white)) ++first;
  EXPECT_EQ(at(image, first, midY), toQColor(green));
  EXPECT_NEAR(first, device(10, dpi), 0.5);
  LineView line;
  placeIn(line);
  line.lineColor = clNone;
  image = drawAt(line, dpi);
  QImage blank(image.size(), image.format());
  blank.fill(Qt::white);
  EXPECT_EQ(image, blank);
}

INSTANTIATE_TEST_SUITE_P(PrinterResolutions, ShapeDrawTest, ::testing::Values(203, 300),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace

}  // namespace guias

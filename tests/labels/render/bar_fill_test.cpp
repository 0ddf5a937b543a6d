// Bars filled straight into the image's pixels (a row copied down the bars)
// against the same drawing filled shape by shape through Qt's painter, as it
// was before: every pixel must come out the same.
#include "labels/barcode/barcode.h"
#include "labels/render/text_drawer.h"
#include "labels/render/view_dispatch.h"
#include "labels/template/barcode_view.h"
#include "labels/template/variables.h"
#include "platform/qt/qt_canvas.h"
#include "tests/labels/render/label_pages.h"
#include "tests/support/gui_application.h"

#include <gtest/gtest.h>
#include <QImage>
#include <functional>
#include <string>

namespace guias {

namespace {

// The Qt canvas with its batch fills taken apart: each rectangle and polygon
// goes to the painter on its own.
class ShapeByShapeCanvas final : public Canvas {
 public:
  explicit ShapeByShapeCanvas(QImage& image) : m_qt(image) {}

  int pixelsPerInchX() const override { return m_qt.pixelsPerInchX(); }
  int pixelsPerInchY() const override { return m_qt.pixelsPerInchY(); }
  bool isPrinter() const override { return m_qt.isPrinter(); }
  bool isMetafile() const override { return m_qt.isMetafile(); }
  std::unique_ptr<Canvas> createMeasuringCanvas() const override { return m_qt.createMeasuringCanvas(); }
  void fillRect(const QRect& r, const QColor& color) override { m_qt.fillRect(r, color); }
  void polygon(const QPolygon& points, const QColor& color) override { m_qt.polygon(points, color); }
  void fillPath(const QPainterPath& path, const QColor& color) override { m_qt.fillPath(path, color); }
  void stretchDraw(const QRect& r, const QImage& picture) override { m_qt.stretchDraw(r, picture); }
  void saveClip() override { m_qt.saveClip(); }
  void restoreClip() override { m_qt.restoreClip(); }
  void intersectClipRect(const QRect& r) override { m_qt.intersectClipRect(r); }
  bool rectVisible(const QRect& r) const override { return m_qt.rectVisible(r); }
  void setFont(const CanvasFont& font) override { m_qt.setFont(font); }
  const CanvasFont& font() const override { return m_qt.font(); }
  std::vector<int> cumulativeAdvances(const QString& text) override { return m_qt.cumulativeAdvances(text); }
  void textOut(int x, int y, const QString& text, const std::vector<int>& advances, const QRect* clip) override {
    m_qt.textOut(x, y, text, advances, clip);
  }
  void setTransform(double scaleX, double scaleY, double dx, double dy) override {
    m_qt.setTransform(scaleX, scaleY, dx, dy);
  }
  void resetTransform() override { m_qt.resetTransform(); }

 private:
  QtCanvas m_qt;
};

// A white page, or one with stripes that differ from row to row (so that no
// run of rows matches and the bars are filled column by column).
QImage page(const QSize& size, bool striped, int dpi = 203) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  if (striped)
    for (int y = 0; y < size.height(); y += 3)
      for (int x = y % 7; x < size.width(); x += 5) image.setPixel(x, y, qRgb(0, 0, 0));
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  return image;
}

// Where two images first differ, for the record; empty when they are the same.
std::string firstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixel(x, y)) +
               " against " + std::to_string(b.pixel(x, y));
  return {};
}

// Draws through both canvases onto copies of Start; answers where they differ.
std::string compareDrawings(const QImage& start, const std::function<void(Canvas&)>& draw) {
  QImage direct = start.copy();
  QImage shapes = start.copy();
  {
    QtCanvas canvas(direct);
    draw(canvas);
  }
  {
    ShapeByShapeCanvas canvas(shapes);
    draw(canvas);
  }
  return firstDifference(direct, shapes);
}

class BarFillTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureGuiApplication(); }
};

TEST_F(BarFillTest, Code39SymbolsMatchTheShapeByShapeDrawing) {
  struct Case {
    const char* value;
    QRect rect;
    int angle;
    bool showText;
    Color background;
  };
  const Case cases[] = {
      {"7501200000", {0, 0, 310, 116}, 0, true, clWhite},  // as the symbol benchmark writes them
      {"A", {3, 5, 41, 60}, 0, true, clWhite},             // fewer pixels than picture units
      {"CODE-39 TEST", {7, 2, 799, 113}, 0, false, clWhite},
      {"75012345", {11, 4, 173, 251}, 90, true, clWhite},
      {"75012345", {2, 9, 333, 97}, 180, true, clWhite},
      {"75012345", {5, 1, 88, 400}, 270, false, clWhite},
      {"$/+% .-", {1, 1, 617, 205}, 0, true, clNone},  // no background: only the dark elements
      {"DEEP", {0, 0, 300, 3000}, 0, true, clWhite},   // bars taller than the page
  };
  for (const Case& c : cases)
    for (const bool striped : {false, true})
      for (const bool clipped : {false, true}) {
        const std::string difference = compareDrawings(page({640, 420}, striped), [&](Canvas& canvas) {
          if (clipped) canvas.intersectClipRect({c.rect.left() + 9, c.rect.top() + 5, c.rect.width() / 2, 40});
          Barcode generator;
          generator.setTyp(BarcodeType::Code39);
          generator.setText(c.value);
          generator.setAngle(c.angle);
          generator.setColor(c.background);
          generator.drawBarcode(canvas, c.rect, c.showText);
        });
        EXPECT_EQ(difference, "") << c.value << " at " << c.angle << " degrees" << (striped ? ", striped" : "")
                                  << (clipped ? ", clipped" : "");
      }
}

TEST_F(BarFillTest, LabelPagesMatchAtEveryResolutionAndZoom) {
  requireMetricCompatibleArial();
  LabelPages label({{QStringLiteral("A-1001"), QStringLiteral("TORNILLO HEXAGONAL"), QStringLiteral("7501234567890")}});
  for (const int dpi : {203, 300, 600})
    for (const double zoom : {0.5, 1.0, 1.37}) {
      const double scale = dpi / 96.0 * zoom;
      const QImage start = page({qRound(100 / 25.4 * dpi * zoom) + 3, qRound(50 / 25.4 * dpi * zoom) + 3}, false, dpi);
      const std::string difference = compareDrawings(start, [&](Canvas& canvas) {
        label.draw(0, canvas, {scale, scale, 1.5, 0.5});
      });
      EXPECT_EQ(difference, "") << dpi << " dpi at zoom " << zoom;
    }
}

TEST_F(BarFillTest, FittedSymbolsMatchInEveryTurn) {
  const std::pair<BarcodeType, const char*> symbols[] = {{BarcodeType::CodeEAN13, "590123100000"},
                                                         {BarcodeType::Code128B, "CARTON-100000"},
                                                         {BarcodeType::CodeQR, "https://example.com/item/100000"},
                                                         {BarcodeType::CodeDataMatrix, "A-100000"}};
  TextDrawer textDrawer;
  const Variables variables;
  const ViewDrawContext context{{textDrawer, variables}};
  for (const auto& [type, value] : symbols)
    for (const int rotation : {0, 90, 180, 270})
      for (const double scale : {1.0, 2.0, 2.9}) {
        const std::string difference = compareDrawings(page({700, 700}, false), [&](Canvas& canvas) {
          BarcodeView view;
          view.fitToBounds = true;
          view.barType = type;
          view.text = QString::fromLatin1(value);
          view.rotation = rotation;
          view.setBounds(3, 2, 226, 116);
          drawView(view, canvas, {scale, scale, 0.5, 0}, context);
        });
        EXPECT_EQ(difference, "") << value << " turned " << rotation << " at " << scale << " pixels a unit";
      }
}

// Rectangles given at once land as the same rectangles given one by one: in
// order where they overlap, translucent ones blended, clipped to the image and
// to the clip, under the canvas's transform.
TEST_F(BarFillTest, RectanglesKeepOrderBlendingAndClipping) {
  const std::vector<ColoredRect> rects = {
      {{10, 10, 40, 30}, Qt::black},
      {{20, 10, 5, 30}, Qt::red},                  // over the black, same rows
      {{30, 10, 10, 30}, QColor(0, 0, 255, 128)},  // translucent, blended over both
      {{35, 10, 10, 30}, Qt::green},               // after the translucent one
      {{-5, 50, 300, 20}, Qt::black},              // past the image's edges
      {{60, 50, 0, 20}, Qt::red},                  // empty
      {{70, 45, 3, 40}, Qt::white},
  };
  for (const bool striped : {false, true})
    for (const bool clipped : {false, true})
      for (const double scale : {1.0, 1.7}) {
        const std::string difference = compareDrawings(page({200, 120}, striped), [&](Canvas& canvas) {
          if (clipped) canvas.intersectClipRect({15, 0, 60, 60});
          canvas.setTransform(scale, scale, 0.4, 0.6);
          canvas.fillRects(rects);
          canvas.resetTransform();
        });
        EXPECT_EQ(difference, "") << (striped ? "striped" : "white") << (clipped ? ", clipped" : "") << ", scale "
                                  << scale;
      }
}

}  // namespace

}  // namespace guias

/*
 * Checks that ellipse, line and picture views attached to the label's band reach every prepared
 * page with their shape, colours, line widths, bounds, image and rotation. A change made after the
 * pages were added reaches none of them.
 */
#include "labels/template/band.h"
#include "labels/template/label_template.h"
#include "labels/template/line_view.h"
#include "labels/template/picture_view.h"
#include "labels/template/preview_pages.h"
#include "labels/template/shape_view.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// Boxes, ellipses, lines and pictures on the label's band reach every
// prepared page with their own properties, each page a copy of them.
TEST(ShapeViews, PreparedPagesCarryThemWithTheirProperties) {
  const std::unique_ptr<Report> report = createLabelReport();
  ReportPage& page = *report->reportPages().front();
  Component& band = *page.objects().front();

  auto* ellipse = new ShapeView;
  ellipse->setName(QStringLiteral("Ellipse1"));
  ellipse->shape = ShapeKind::Ellipse;
  ellipse->lineWidth = 2.5;
  ellipse->lineColor = 0x112233;
  ellipse->fillColor = 0xFFEE00;
  ellipse->setBounds(10, 20, 30, 40);
  // Giving the view the band as its parent makes it one of the band's objects, so addObject on the
  // band records it with the others.
  ellipse->setParent(&band);
  auto* line = new LineView;
  line->setName(QStringLiteral("Line1"));
  line->rising = true;
  line->lineWidth = 0.5;
  line->setBounds(1, 2, 3, 0);
  line->setParent(&band);
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  auto* picture = new PictureView;
  picture->setName(QStringLiteral("Picture1"));
  picture->picture = image;
  picture->rotation = 270;
  picture->setParent(&band);

  PreviewPages store;
  store.addSourcePage(page);
  // Two pages, each with the band and its three new views.
  for (int i = 0; i < 2; ++i) {
    store.addPage(page);
    store.addObject(band);
  }
  ellipse->fillColor = clNone;  // later changes reach no prepared page

  for (int i = 0; i < 2; ++i) {
    const std::unique_ptr<ReportPage> built = store.getPage(i);
    const Component& builtBand = *built->objects().front();
    // Each built page is a separate copy, so the views are found again by name on its band, and
    // the fill colour must still be the one at addObject.
    const auto* shape = dynamic_cast<const ShapeView*>(builtBand.findObject(QStringLiteral("Ellipse1")));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shape, ShapeKind::Ellipse);
    EXPECT_EQ(shape->lineWidth, 2.5);
    EXPECT_EQ(shape->lineColor, 0x112233u);
    EXPECT_EQ(shape->fillColor, 0xFFEE00u);
    EXPECT_EQ(QRectF(shape->left(), shape->top(), shape->width(), shape->height()), QRectF(10, 20, 30, 40));
    const auto* builtLine = dynamic_cast<const LineView*>(builtBand.findObject(QStringLiteral("Line1")));
    ASSERT_NE(builtLine, nullptr);
    EXPECT_TRUE(builtLine->rising);
    EXPECT_EQ(builtLine->lineWidth, 0.5);
    const auto* builtPicture = dynamic_cast<const PictureView*>(builtBand.findObject(QStringLiteral("Picture1")));
    ASSERT_NE(builtPicture, nullptr);
    EXPECT_EQ(builtPicture->picture, image);
    EXPECT_EQ(builtPicture->rotation, 270);
  }
  EXPECT_EQ(ellipse->className(), QStringLiteral("TfrxShapeView"));
  // sameAs tells a shape view from a line view, while a shallow clone of the line matches the
  // line.
  EXPECT_FALSE(ellipse->sameAs(*line));
  EXPECT_TRUE(line->sameAs(*line->cloneShallow()));
}

}  // namespace

}  // namespace guias

#include "platform/qt/raster_page.h"

#include "tests/support/gui_application.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QPainter>

namespace guias {

namespace {

// The page as the printer prints it: dark exactly where the drawing is
// darker than mid-grey, pixel for pixel to the last column of a width that
// is not a whole number of bytes, colour 0 black and 1 white, at the page's
// resolution. Greys on both sides of the middle, antialiased text and
// random noise against the same threshold done by Qt.
TEST(RasterPage, DotsAreThePixelsDarkerThanMidGrey) {
  ensureGuiApplication();
  for (const int width : {799, 1181, 8, 3}) {
    SCOPED_TRACE(width);
    RasterPage page(QSize(width, 60), 203);
    QPainter& painter = page.painter();
    for (int x = 0; x < width; ++x) painter.fillRect(QRect(x, 0, 1, 4), QColor(x % 256, x % 256, x % 256));
    painter.fillRect(QRect(0, 4, width, 1), QColor(127, 127, 127));
    painter.fillRect(QRect(0, 5, width, 1), QColor(128, 128, 128));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(QStringLiteral("Arial"), 9));
    painter.drawText(QPointF(1.3, 30.6), QStringLiteral("TORNILLO 8 MM $19.99"));
    painter.drawLine(QPointF(0.5, 40.25), QPointF(width - 0.25, 58.75));
    const QImage grey = page.image();
    const QImage dots = page.dots();

    ASSERT_EQ(dots.format(), QImage::Format_Mono);
    ASSERT_EQ(dots.size(), grey.size());
    EXPECT_EQ(dots.colorTable(), QList<QRgb>({qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(dots.dotsPerMeterX(), qRound(203 / 0.0254));
    EXPECT_EQ(dots.dotsPerMeterY(), qRound(203 / 0.0254));
    const QImage qts = grey.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
    int differing = 0, dark = 0;
    for (int y = 0; y < grey.height(); ++y)
      for (int x = 0; x < width; ++x) {
        const bool expected = qGray(qts.pixel(x, y)) < 128;
        EXPECT_EQ(expected, qGray(grey.pixel(x, y)) < 128);
        differing += (qGray(dots.pixel(x, y)) < 128) != expected;
        dark += expected;
      }
    EXPECT_EQ(differing, 0) << "of " << dark << " dark pixels";
    EXPECT_TRUE(dots.pixel(0, 4) == qRgb(0, 0, 0) && dots.pixel(width - 1, 4) == qRgb(0, 0, 0)) << "127 is dark";
    EXPECT_TRUE(dots.pixel(0, 5) == qRgb(255, 255, 255) && dots.pixel(width - 1, 5) == qRgb(255, 255, 255))
        << "128 is not";
  }
}

}  // namespace

}  // namespace guias

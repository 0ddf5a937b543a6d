// Pages thresholded to one bit a pixel: black where a grey pixel is below the
// middle, none at all when a pixel has a colour, whatever the width and
// however the rows repeat.
#include "platform/qt/bilevel_image.h"

#include <gtest/gtest.h>
#include <QImage>
#include <string>

namespace guias {

namespace {

// A page of greys that change along the row and every third row (so that
// rows repeat in pairs), with runs of plain white and black.
QImage greyPage(int width, int height) {
  QImage page(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int grey = (x / 9) % 3 == 0 ? 255 : (x / 9) % 3 == 1 ? 0 : (x * 37 + y / 3 * 11) % 256;
      page.setPixel(x, y, qRgb(grey, grey, grey));
    }
  return page;
}

TEST(BilevelImageTest, GreysBelowTheMiddleGoBlack) {
  for (const int width : {1, 7, 8, 9, 31, 310})
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
      const QImage page = greyPage(width, 13).convertToFormat(format);
      const std::optional<QImage> dots = bilevelImage(page);
      ASSERT_TRUE(dots) << width;
      ASSERT_EQ(dots->format(), QImage::Format_Mono);
      ASSERT_EQ(dots->size(), page.size());
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(dots->pixel(x, y), qGray(page.pixel(x, y)) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
              << "pixel " << x << "," << y << " of a page " << width << " wide";
    }
}

TEST(BilevelImageTest, AnyColouredPixelRefusesThePage) {
  // Where the one coloured pixel sits: in a run of eight, in the last short
  // byte of a row, in a row that repeats the one above but for it.
  const QPoint places[] = {{0, 0}, {12, 4}, {29, 6}, {30, 12}, {5, 1}};
  for (const QPoint at : places) {
    QImage page = greyPage(31, 13);
    page.setPixel(at, qRgb(200, 201, 200));
    EXPECT_FALSE(bilevelImage(page)) << at.x() << "," << at.y();
  }
}

}  // namespace

}  // namespace guias

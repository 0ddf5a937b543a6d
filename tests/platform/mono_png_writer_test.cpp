// 1-bit PNG files from MonoPngWriter read back by Qt's PNG reader (libpng):
// the same pixels, size and resolution, one writer serving many images.
#include "platform/qt/mono_png_writer.h"
#include "tests/support/gui_application.h"

#include <gtest/gtest.h>
#include <QImage>
#include <functional>
#include <string>

namespace guias {

namespace {

// A black-and-white image whose pixel (x, y) is black where Dark says so.
QImage monoImage(int width, int height, const std::function<bool(int, int)>& dark) {
  QImage image(width, height, QImage::Format_Mono);
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, dark(x, y) ? 0 : 1);
  return image;
}

struct Pattern {
  const char* name;
  std::function<bool(int, int)> dark;
};

const Pattern patterns[] = {
    {"white", [](int, int) { return false; }},
    {"black", [](int, int) { return true; }},
    {"bars", [](int x, int) { return x % 3 == 0 || x % 7 == 1; }},  // every row the same
    {"bars over a text band", [](int x, int y) { return y < 9 ? x % 5 < 2 : (x * y) % 11 == 0; }},
    {"noise", [](int x, int y) { return ((x * 7919 + y * 104729) ^ (x * y)) % 3 == 0; }},
    {"pairs of rows", [](int x, int y) { return (x + y / 2) % 4 == 0; }},  // alternately new and repeated
};

TEST(MonoPngWriterTest, QtReadsBackThePixelsOfEverySizeAndPattern) {
  ensureGuiApplication();
  MonoPngWriter writer;  // one writer for every image, as a run of pages has it
  for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(8, 2), QSize(9, 5), QSize(17, 40), QSize(310, 116)})
    for (const Pattern& pattern : patterns) {
      const QImage image = monoImage(size.width(), size.height(), pattern.dark);
      const QImage read = QImage::fromData(writer.encode(image), "PNG");
      const std::string what =
          std::string(pattern.name) + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height());
      ASSERT_EQ(read.size(), size) << what;
      EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32)) << what;
    }
}

TEST(MonoPngWriterTest, ResolutionReadsBack) {
  ensureGuiApplication();
  MonoPngWriter writer;
  QImage image = monoImage(16, 4, [](int x, int) { return x % 2 == 0; });
  image.setDotsPerMeterX(7992);   // 203 dpi
  image.setDotsPerMeterY(11811);  // 300 dpi
  const QImage read = QImage::fromData(writer.encode(image), "PNG");
  EXPECT_EQ(read.dotsPerMeterX(), 7992);
  EXPECT_EQ(read.dotsPerMeterY(), 11811);
}

}  // namespace

}  // namespace guias

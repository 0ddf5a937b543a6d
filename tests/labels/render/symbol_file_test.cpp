// Symbols written as 1-bit PNG files (thresholded by bilevelImage, encoded by
// MonoPngWriter) read back by zbarimg and ZXingReader from the files.
#include "labels/barcode/barcode.h"
#include "labels/render/text_drawer.h"
#include "labels/render/view_dispatch.h"
#include "labels/template/barcode_view.h"
#include "labels/template/variables.h"
#include "platform/qt/bilevel_image.h"
#include "platform/qt/mono_png_writer.h"
#include "platform/qt/qt_canvas.h"
#include "tests/support/barcode_readers.h"
#include "tests/support/gui_application.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace guias {

namespace {

// Image thresholded and written to File as a 1-bit PNG; false when it cannot be.
bool writeMonoPng(MonoPngWriter& writer, const QImage& image, const QString& file) {
  const std::optional<QImage> dots = bilevelImage(image);
  QFile out(file);
  return dots && out.open(QIODevice::WriteOnly) && out.write(writer.encode(*dots)) > 0;
}

TEST(SymbolFileTest, OneBitFilesReadWithTwoReaders) {
  requireMetricCompatibleArial();
  struct Case {
    BarcodeType type;
    const char* value;
    const char* decoded;
    ReadSymbology read;
    QSize size;  // as zint makes them at a scale of 1 and 2
    double scale;
  };
  const Case cases[] = {
      {BarcodeType::CodeEAN13, "590123100000", "5901231000003", ReadSymbology::EAN13, {226, 116}, 1},
      {BarcodeType::CodeEAN13, "590123100000", "5901231000003", ReadSymbology::EAN13, {452, 232}, 2},
      {BarcodeType::CodeQR,
       "https://example.com/item/100000",
       "https://example.com/item/100000",
       ReadSymbology::QRCode,
       {50, 50},
       1},
      {BarcodeType::CodeQR,
       "https://example.com/item/100000",
       "https://example.com/item/100000",
       ReadSymbology::QRCode,
       {100, 100},
       2},
  };
  QTemporaryDir dir;
  MonoPngWriter writer;
  TextDrawer textDrawer;
  const Variables variables;
  const ViewDrawContext context{{textDrawer, variables}};
  int written = 0;
  for (const Case& c : cases) {
    // A quiet zone around the symbol, as a reader needs it.
    QImage image(c.size + QSize(40, 40), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QtCanvas canvas(image);
      BarcodeView view;
      view.fitToBounds = true;
      view.barType = c.type;
      view.text = QString::fromLatin1(c.value);
      view.setBounds(20 / c.scale, 20 / c.scale, c.size.width() / c.scale, c.size.height() / c.scale);
      drawView(view, canvas, {c.scale, c.scale, 0, 0}, context);
    }
    const QString file = dir.filePath(QStringLiteral("symbol-%1.png").arg(++written));
    ASSERT_TRUE(writeMonoPng(writer, image, file));
    EXPECT_EQ(zbarRead(file, c.read), QString::fromLatin1(c.decoded)) << c.value << " at " << c.scale;
    EXPECT_EQ(zxingRead(file, c.read), QString::fromLatin1(c.decoded)) << c.value << " at " << c.scale;
  }

  // Code 39 as the symbol benchmark writes it, text and all.
  QImage image(350, 116, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QtCanvas canvas(image);
    Barcode generator;
    generator.setTyp(BarcodeType::Code39);
    generator.setText("7501200000");
    generator.drawBarcode(canvas, QRect(20, 0, 310, 116), true);
  }
  const QString file = dir.filePath(QStringLiteral("code39.png"));
  ASSERT_TRUE(writeMonoPng(writer, image, file));
  EXPECT_EQ(zbarRead(file), QStringLiteral("7501200000"));
  EXPECT_EQ(zxingRead(file), QStringLiteral("7501200000"));
}

}  // namespace

}  // namespace guias

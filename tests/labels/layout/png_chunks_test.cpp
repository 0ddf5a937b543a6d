// What of a PNG a decoder is given: the chunks that make its pixels, in
// order, and none other; a walk that never reads past the bytes it has.
#include "labels/layout/png_chunks.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QtEndian>

namespace guias {

namespace {

const QByteArray signature("\x89PNG\r\n\x1a\n", 8);

// A chunk of Type holding Data; its CRC is not checked, so it is left zero.
QByteArray chunk(const char* type, const QByteArray& data = "xyz") {
  QByteArray bytes(4, '\0');
  qToBigEndian(quint32(data.size()), bytes.data());
  return bytes + QByteArray(type, 4) + data + QByteArray(4, '\0');
}

// A chunk whose length says Length, with Data behind it.
QByteArray lying(quint32 length, const QByteArray& data) {
  QByteArray bytes(4, '\0');
  qToBigEndian(length, bytes.data());
  return bytes + "tEXt" + data;
}

struct ChunkCase {
  const char* name;
  QByteArray png;
  QByteArray kept;      // when the chunks are whole
  const char* problem;  // a part of it, when they are not
};

void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

class PngChunksTest : public testing::TestWithParam<ChunkCase> {};

TEST_P(PngChunksTest, KeepsOnlyThePixelChunks) {
  const ChunkCase& c = GetParam();
  QString problem;
  const QByteArray kept = PngChunks::pixelsOnly(c.png, &problem);
  if (QByteArray(c.problem).isEmpty()) {
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_EQ(kept.toHex(), c.kept.toHex());
  } else {
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
  }
}

const QByteArray pixels = chunk("IHDR") + chunk("IDAT") + chunk("IEND", {});

INSTANTIATE_TEST_SUITE_P(
    Pngs, PngChunksTest,
    testing::Values(
        ChunkCase{
            "every pixel chunk kept in order",
            signature + chunk("IHDR") + chunk("sBIT") + chunk("gAMA") + chunk("cHRM") + chunk("sRGB") + chunk("PLTE") +
                chunk("tRNS") + chunk("bKGD") + chunk("pHYs") + chunk("IDAT") + chunk("IDAT") + chunk("IEND", {}),
            signature + chunk("IHDR") + chunk("sBIT") + chunk("gAMA") + chunk("cHRM") + chunk("sRGB") + chunk("PLTE") +
                chunk("tRNS") + chunk("bKGD") + chunk("pHYs") + chunk("IDAT") + chunk("IDAT") + chunk("IEND", {}),
            ""},
        ChunkCase{"texts, profile and unknown chunks left out",
                  signature + chunk("IHDR") + chunk("tEXt") + chunk("zTXt") + chunk("iCCP") + chunk("iTXt") +
                      chunk("IDAT") + chunk("eXIf") + chunk("acTL") + chunk("QQQQ") + chunk("idat") + chunk("IEND", {}),
                  signature + pixels, ""},
        ChunkCase{"what follows IEND left out", signature + pixels + chunk("zTXt") + "junk", signature + pixels, ""},
        ChunkCase{"no signature", pixels, {}, "signature is missing"},
        ChunkCase{"a JPEG", QByteArray("\xff\xd8\xff\xe0", 4) + pixels, {}, "signature is missing"},
        ChunkCase{"no IEND", signature + chunk("IHDR") + chunk("IDAT"), {}, "ends without IEND"},
        ChunkCase{"a chunk cut short of its frame",
                  signature + chunk("IHDR") + QByteArray("\0\0\0\0IDA", 7),
                  {},
                  "is cut short"},
        ChunkCase{"a length past the bytes left",
                  signature + chunk("IHDR") + lying(100, QByteArray(95, 'x')),
                  {},
                  "at byte 23 says it holds 100 bytes, more than the 91 left"},
        ChunkCase{"a length of 4 GiB",
                  signature + lying(0xffffffff, QByteArray(64, 'x')) + chunk("IEND", {}),
                  {},
                  "holds 4294967295 bytes"},
        ChunkCase{"a length of 2 GiB",
                  signature + lying(0x80000000, QByteArray(64, 'x')) + chunk("IEND", {}),
                  {},
                  "holds 2147483648 bytes"}));

// A PNG written by Qt with a text, read back with the same pixels.
TEST(PngChunksTest, APngDecodesToTheSamePixelsWithoutItsText) {
  QImage image(7, 5, QImage::Format_ARGB32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) image.setPixel(x, y, qRgba(x * 30, y * 50, 90, 40 + x * 20));
  image.setText(QStringLiteral("Comment"), QString(5000, u'a'));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "PNG"));
  QString problem;
  const QByteArray kept = PngChunks::pixelsOnly(png, &problem);
  ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  ASSERT_FALSE(QImage::fromData(png, "PNG").text().isEmpty());
  EXPECT_LT(kept.size(), png.size());
  const QImage back = QImage::fromData(kept, "PNG");
  EXPECT_TRUE(back.text().isEmpty());
  EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image);
}

}  // namespace

}  // namespace guias

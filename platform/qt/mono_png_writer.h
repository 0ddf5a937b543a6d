#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>

namespace guias {

// Encodes black-and-white images as 1-bit greyscale PNG files (PNG, ISO/IEC
// 15948: colour type 0, bit depth 1, zlib level 1, a row that repeats the one
// above filtered as "up" and the others not filtered), its
// resolution in a pHYs chunk. One compressor serves every image: setting up
// zlib's buffers anew costs some twenty times the compression of a label page.
class MonoPngWriter {
 public:
  MonoPngWriter();
  ~MonoPngWriter();
  MonoPngWriter(const MonoPngWriter&) = delete;
  MonoPngWriter& operator=(const MonoPngWriter&) = delete;

  // Image: QImage::Format_Mono whose colour 0 is black and 1 white, as
  // bilevelImage makes it. Empty when zlib fails.
  QByteArray encode(const QImage& image);

 private:
  // The rows as the PNG's image data has them, each after its filter type.
  void filterRows(const QImage& image);

  struct Deflater;
  std::unique_ptr<Deflater> m_deflater;
  QByteArray m_rows;  // the filtered rows, kept for their capacity
};

}  // namespace guias

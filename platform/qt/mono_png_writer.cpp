#include "platform/qt/mono_png_writer.h"

#include <zlib.h>
#include <QtEndian>
#include <cstring>

namespace guias {

namespace {

void appendUint32(QByteArray& out, quint32 value) {
  const quint32 big = qToBigEndian(value);
  out.append(reinterpret_cast<const char*>(&big), 4);
}

// A chunk: its length, type and data, and the CRC of type and data.
void appendChunk(QByteArray& out, const char (&type)[5], const QByteArray& data) {
  appendUint32(out, static_cast<quint32>(data.size()));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.constData() + start);
  appendUint32(out, static_cast<quint32>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(out.size() - start))));
}

}  // namespace

struct MonoPngWriter::Deflater {
  z_stream stream{};
  bool ready = false;
  Deflater() { ready = deflateInit(&stream, 1) == Z_OK; }
  ~Deflater() {
    if (ready) deflateEnd(&stream);
  }
};

MonoPngWriter::MonoPngWriter() : m_deflater(std::make_unique<Deflater>()) {}

MonoPngWriter::~MonoPngWriter() = default;

QByteArray MonoPngWriter::encode(const QImage& image) {
  Q_ASSERT(image.format() == QImage::Format_Mono);
  if (!m_deflater->ready || deflateReset(&m_deflater->stream) != Z_OK) return {};
  filterRows(image);

  QByteArray header;
  appendUint32(header, static_cast<quint32>(image.width()));
  appendUint32(header, static_cast<quint32>(image.height()));
  header.append(char(1));     // bit depth
  header.append(char(0));     // colour type: greyscale
  header.append(3, char(0));  // compression method 0 (deflate), filter method 0, no interlace
  QByteArray resolution;
  appendUint32(resolution, static_cast<quint32>(image.dotsPerMeterX()));
  appendUint32(resolution, static_cast<quint32>(image.dotsPerMeterY()));
  resolution.append(char(1));  // the unit is the metre

  z_stream& stream = m_deflater->stream;
  const auto bound = static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(m_rows.size())));
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png.reserve(bound + 128);
  appendChunk(png, "IHDR", header);
  if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) appendChunk(png, "pHYs", resolution);
  // The image data is compressed straight into its chunk, its length filled in after.
  const qsizetype chunk = png.size();
  appendUint32(png, 0);
  png.append("IDAT", 4);
  const qsizetype data = png.size();
  png.resize(data + bound);
  stream.next_in = reinterpret_cast<Bytef*>(m_rows.data());
  stream.avail_in = static_cast<uInt>(m_rows.size());
  stream.next_out = reinterpret_cast<Bytef*>(png.data() + data);
  stream.avail_out = static_cast<uInt>(bound);
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return {};
  png.resize(data + static_cast<qsizetype>(stream.total_out));
  const quint32 length = qToBigEndian(static_cast<quint32>(stream.total_out));
  std::memcpy(png.data() + chunk, &length, 4);
  const auto* typeAndData = reinterpret_cast<const Bytef*>(png.constData() + chunk + 4);
  appendUint32(
      png, static_cast<quint32>(crc32(crc32(0, nullptr, 0), typeAndData, static_cast<uInt>(png.size() - chunk - 4))));
  appendChunk(png, "IEND", QByteArray());
  return png;
}

void MonoPngWriter::filterRows(const QImage& image) {
  // A row the same as the one above goes as filter type 2 (up): all zeros,
  // which deflate reduces to almost nothing (the bars of a bar code repeat
  // row after row); any other as type 0 (none), its bytes as they are.
  const int rowBytes = (image.width() + 7) / 8;
  m_rows.resize(static_cast<qsizetype>(image.height()) * (rowBytes + 1));
  char* row = m_rows.data();
  const uchar* above = nullptr;
  for (int y = 0; y < image.height(); ++y, row += rowBytes + 1) {
    const uchar* bytes = image.constScanLine(y);
    const bool repeated = above && std::memcmp(bytes, above, static_cast<size_t>(rowBytes)) == 0;
    row[0] = repeated ? 2 : 0;
    if (repeated)
      std::memset(row + 1, 0, static_cast<size_t>(rowBytes));
    else
      std::memcpy(row + 1, bytes, static_cast<size_t>(rowBytes));
    above = bytes;
  }
}

}  // namespace guias

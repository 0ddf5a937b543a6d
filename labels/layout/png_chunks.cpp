/*
 * Rewrites a PNG to keep its signature and only the chunks on the kept list. The walk starts at
 * byte 8 and reads each chunk's big-endian length. It checks that length against the bytes left,
 * then copies or skips the whole framed chunk according to its type. The walk stops right after
 * IEND, so trailing bytes are dropped. A cut-short or oversized chunk gives an empty result with
 * Problem set.
 */
#include "labels/layout/png_chunks.h"

#include <QtEndian>
#include <array>

namespace guias {

namespace {

constexpr qsizetype signatureBytes = 8;
// Length, type and CRC around a chunk's data.
constexpr qsizetype frameBytes = 12;
// A chunk's length may not pass 2^31 - 1.
constexpr quint32 maxChunkLength = 0x7fffffff;

// Each type is compared byte for byte with each of the eleven names, so letter case counts.
bool drawsPixels(QByteArrayView type) {
  static constexpr std::array<const char*, 11> kept = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA",
                                                       "cHRM", "sRGB", "sBIT", "bKGD", "pHYs"};
  for (const char* name : kept)
    if (type == QByteArrayView(name, 4)) return true;
  return false;
}

QString broken(const QString& why) { return QStringLiteral("is a PNG whose chunks are broken: %1").arg(why); }

}  // namespace

QByteArray PngChunks::pixelsOnly(const QByteArray& bytes, QString* problem) {
  if (!bytes.startsWith("\x89PNG\r\n\x1a\n")) {
    *problem = QStringLiteral("is no PNG (its signature is missing)");
    return {};
  }
  QByteArray kept = bytes.first(signatureBytes);
  for (qsizetype at = signatureBytes;;) {
    const qsizetype left = bytes.size() - at;
    if (left < frameBytes) {
      *problem = broken(left == 0 ? QStringLiteral("it ends without IEND")
                                  : QStringLiteral("a chunk at byte %1 is cut short").arg(at));
      return {};
    }
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
    // The cast to 64 bits keeps the sum from wrapping. For example, with 30 bytes left a chunk may
    // hold at most 18 data bytes, so a length of 19 stops here.
    if (length > maxChunkLength || qint64(length) > left - frameBytes) {
      *problem = broken(QStringLiteral("the chunk at byte %1 says it holds %2 bytes, more than the %3 left")
                            .arg(at)
                            .arg(length)
                            .arg(left - frameBytes));
      return {};
    }
    const qsizetype chunkBytes = frameBytes + length;
    const QByteArrayView type(bytes.constData() + at + 4, 4);
    if (drawsPixels(type)) kept.append(bytes.constData() + at, chunkBytes);
    at += chunkBytes;
    if (type == "IEND") return kept;
  }
}

}  // namespace guias

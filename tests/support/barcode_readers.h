#pragma once

#include <QString>
#include <QStringList>

namespace guias {

// The symbologies the readers below look for (one at a time).
enum class ReadSymbology { Code39, EAN13, EAN8, UPCA, Code128, Interleaved2of5, DataMatrix, QRCode };

// Independent barcode readers on image files, run as a user would run them:
// zbarimg (an edge-ratio decoder, like many hand-held scanners) and
// ZXingReader. Each answers the text of the symbols of Symbology it found,
// one per line, or an empty string. zbarimg reads no DataMatrix: dmtxread
// (libdmtx) is the second reader there.
QString zbarRead(const QString& image, ReadSymbology symbology = ReadSymbology::Code39);
QString zxingRead(const QString& image, ReadSymbology symbology = ReadSymbology::Code39);
QString dmtxRead(const QString& image);
// The same for many files in one run of the reader, one answer per file, in order.
QStringList zbarReadAll(const QStringList& images, ReadSymbology symbology = ReadSymbology::Code39);
QStringList zxingReadAll(const QStringList& images, ReadSymbology symbology = ReadSymbology::Code39);

}  // namespace guias

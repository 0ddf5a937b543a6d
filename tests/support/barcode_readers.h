#pragma once

#include <QString>
#include <QStringList>

namespace guias {

// Two independent Code 39 readers on image files, run as a user would run
// them: zbarimg (an edge-ratio decoder, like many hand-held scanners) and
// ZXingReader. Each answers the text of the Code 39 symbols it found, one
// per line, or an empty string.
QString zbarRead(const QString& image);
QString zxingRead(const QString& image);
// The same for many files in one run of the reader, one answer per file, in order.
QStringList zbarReadAll(const QStringList& images);
QStringList zxingReadAll(const QStringList& images);

}  // namespace guias

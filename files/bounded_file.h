#pragma once

#include <QByteArray>
#include <QString>

namespace guias {

// What a file read under the one rule for files from outside gave: its bytes,
// or why it was not read.
struct BoundedFile {
  QByteArray bytes;
  // Empty when read; else the reason, as it follows "<file> cannot be read: "
  // ("Permission denied", "it is not a regular file", "it is larger than 1 MiB").
  QString refusal;
  bool missing = false;  // no file of that name (the refusal says so too)

  bool read() const { return refusal.isEmpty(); }
};

enum class Compression { None, GzipWhenMarked };

// Reads the file at Path when it is a regular file (a link to one is
// followed) of at most MaxBytes. The file is opened without blocking and its
// size checked on the opened file before reading, so a FIFO, a device or a
// folder is refused at once, and a file that grows while read is cut off at
// MaxBytes + 1 and refused. With GzipWhenMarked, bytes that begin with the
// gzip mark are inflated as they are read, and the inflating stops as soon as
// it passes MaxBytes.
BoundedFile readBoundedFile(const QString& path, qint64 maxBytes, Compression compression = Compression::None);

// A byte count as the messages write a limit: "1 MiB", "64 MiB", "512 KiB".
QString byteLimitText(qint64 bytes);

}  // namespace guias

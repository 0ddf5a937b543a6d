#pragma once

#include <QString>

namespace guias {

// Why the file at Path cannot be opened by a reader of its own (a database
// library) under the rule for files from outside: it is no regular file (a
// FIFO, a device, a folder; a link to one is followed), in the words of
// BoundedFile::refusal; empty when it is a regular file or does not exist,
// which the reader reports itself. Nothing is opened.
QString irregularFileReason(const QString& path);

}  // namespace guias

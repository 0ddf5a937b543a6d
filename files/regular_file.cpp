/*
 * Reports a non-regular file by stat alone, and leaves missing files and stat errors for the
 * reader to report.
 */
#include "files/regular_file.h"

#include <sys/stat.h>
#include <QFile>

namespace guias {

QString irregularFileReason(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  if (S_ISREG(info.st_mode)) return {};
  return QStringLiteral("it is not a regular file");
}

}  // namespace guias

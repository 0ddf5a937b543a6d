#include "platform/qt/spool_file.h"

#include "platform/print_service.h"

#include <QDir>
#include <QFileInfo>

namespace guias {

namespace {

// The temporary folder. Qt answers an empty path for a TMPDIR that does not
// exist, which would put the spool in the root folder: the folder is then the
// one TMPDIR names, and creating the file there fails with its name.
QString temporaryFolder() {
  const QString folder = QDir::tempPath();
  return folder.isEmpty() ? qEnvironmentVariable("TMPDIR") : folder;
}

}  // namespace

SpoolFile::SpoolFile() : CheckedFile(temporaryFolder() + QStringLiteral("/guias-job-XXXXXX.pdf")) {
  if (!open())
    throw PrintServiceError(
        QStringLiteral("Cannot create the print job in %1: %2").arg(temporaryFolder(), errorString()));
  m_removedOnTermination.emplace(fileName());
}

SpoolFile::~SpoolFile() {
  // Removed here rather than by QTemporaryFile, so that the file is gone
  // before it stops being removed on termination.
  const QString path = fileName();
  close();
  if (!path.isEmpty()) QFile::remove(path);
  m_removedOnTermination.reset();
}

qint64 SpoolFile::writeData(const char* data, qint64 size) {
  const qint64 written = CheckedFile::writeData(data, size);
  if (written > 0) m_written += written;
  return written;
}

std::optional<QString> SpoolFile::finish() {
  // A failure of the last buffered bytes shows only here.
  flushChecked();
  close();
  const qint64 inFile = QFileInfo(fileName()).size();
  QString failure = this->failure();
  if (failure.isEmpty() && inFile != m_written)
    failure = QStringLiteral("%1 of its %2 bytes are in the file").arg(inFile).arg(m_written);
  if (failure.isEmpty()) return std::nullopt;
  return QStringLiteral("the print job could not be written to %1: %2").arg(fileName(), failure);
}

}  // namespace guias

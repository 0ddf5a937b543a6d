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

SpoolFile::SpoolFile() : QTemporaryFile(temporaryFolder() + QStringLiteral("/guias-job-XXXXXX.pdf")) {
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
  const qint64 written = QTemporaryFile::writeData(data, size);
  if (written > 0) m_written += written;
  if (written != size && m_failure.isEmpty())
    m_failure = error() != QFileDevice::NoError ? errorString() : QStringLiteral("a write was cut short");
  return written;
}

std::optional<QString> SpoolFile::finish() {
  // A failure of the last buffered bytes shows only here.
  if (!flush() && m_failure.isEmpty()) m_failure = errorString();
  close();
  const qint64 inFile = QFileInfo(fileName()).size();
  if (m_failure.isEmpty() && inFile != m_written)
    m_failure = QStringLiteral("%1 of its %2 bytes are in the file").arg(inFile).arg(m_written);
  if (m_failure.isEmpty()) return std::nullopt;
  return QStringLiteral("the print job could not be written to %1: %2").arg(fileName(), m_failure);
}

}  // namespace guias

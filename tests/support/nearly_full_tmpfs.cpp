/*
 * Mounts a 1 MiB tmpfs over a temporary folder and fills it with one file until only freeBytes
 * remain, giving tests a full disk; without root the folder stays plain and unmounted.
 */
#include "tests/support/nearly_full_tmpfs.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <QFile>

namespace guias {

NearlyFullTmpfs::NearlyFullTmpfs(qint64 freeBytes) {
  const QByteArray path = QFile::encodeName(m_dir.path());
  if (::geteuid() != 0 || ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=1m,mode=0777") != 0) return;
  m_mounted = true;
  struct statvfs info = {};
  ::statvfs(path.constData(), &info);
  QFile filler(m_dir.filePath(QStringLiteral("filler")));
  if (filler.open(QIODevice::WriteOnly))
    filler.write(QByteArray(static_cast<qsizetype>(info.f_bavail * info.f_bsize - freeBytes), 'x'));
}

NearlyFullTmpfs::~NearlyFullTmpfs() {
  // MNT_DETACH unmounts lazily, even while files inside are still open.
  if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

}  // namespace guias

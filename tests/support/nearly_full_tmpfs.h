#pragma once

#include <QString>
#include <QTemporaryDir>

namespace guias {

// A small tmpfs in a temporary folder, filled but for a few bytes: a
// temporary folder on a full disk. Mounting needs root (CAP_SYS_ADMIN);
// mounted() says whether it worked. Unmounted at the end.
class NearlyFullTmpfs {
 public:
  explicit NearlyFullTmpfs(qint64 freeBytes);
  ~NearlyFullTmpfs();
  NearlyFullTmpfs(const NearlyFullTmpfs&) = delete;
  NearlyFullTmpfs& operator=(const NearlyFullTmpfs&) = delete;

  bool mounted() const { return m_mounted; }
  QString path() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
  bool m_mounted = false;
};

}  // namespace guias

#pragma once

#include "platform/qt/checked_file.h"
#include "platform/qt/termination_cleanup.h"

#include <QTemporaryFile>
#include <optional>

namespace guias {

// The PDF of one print job on its way to the print service, in the temporary
// folder. It keeps count of what was written and remembers a write that
// failed (a full disk, a file size limit), so a job that is not whole is
// never sent; it is removed when it goes, and when the process is told to stop.
class SpoolFile final : public CheckedFile<QTemporaryFile> {
 public:
  // Creates and opens the file; throws PrintServiceError when it cannot.
  SpoolFile();
  ~SpoolFile() override;

  // Writes what is still buffered and closes the file. Nothing when every
  // byte written is in the file, else why the file is not whole.
  std::optional<QString> finish();

 protected:
  qint64 writeData(const char* data, qint64 size) override;

 private:
  qint64 m_written = 0;
  std::optional<RemovedOnTermination> m_removedOnTermination;
};

}  // namespace guias

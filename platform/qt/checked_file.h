#pragma once

#include <QFileDevice>
#include <QString>
#include <cerrno>

namespace guias {

// A file that remembers why its first write failed, in the system's words
// ("No space left on device", "File too large"): Qt's file classes say
// "Unknown error" of a write the disk cut short part of the way.
template <class File>
class CheckedFile : public File {
 public:
  using File::File;

  bool failed() const { return !m_failure.isEmpty(); }
  // Why the first failed write did; empty while none has.
  const QString& failure() const { return m_failure; }
  // Writes out what is still buffered; false, with the reason kept, when that fails.
  bool flushChecked() {
    errno = 0;
    if (File::flush()) return true;
    noteFailure();
    return false;
  }

 protected:
  qint64 writeData(const char* data, qint64 size) override {
    errno = 0;
    const qint64 written = File::writeData(data, size);
    if (written != size) noteFailure();
    return written;
  }

 private:
  void noteFailure() {
    const int cause = errno;
    if (!m_failure.isEmpty()) return;
    if (cause != 0)
      m_failure = qt_error_string(cause);
    else if (this->error() != QFileDevice::NoError)
      m_failure = this->errorString();
    else
      m_failure = QStringLiteral("a write was cut short");
  }

  QString m_failure;
};

}  // namespace guias

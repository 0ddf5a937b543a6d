/*
 * Reads a file from outside under a byte limit. readBoundedFile checks, by name and again on the
 * opened descriptor, that it is a regular file no larger than the limit. It then reads the first
 * two bytes and passes them to readInflated when they carry the gzip mark and the caller asked for
 * it, else to readStored. Both read through readSome in 64 KiB chunks and count bytes as they go.
 * They return a BoundedFile whose refusal says why reading stopped, and the Descriptor guard
 * closes the file on every return.
 */
#include "files/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace guias {

namespace {

constexpr qint64 chunkBytes = 64 * 1024;

BoundedFile refused(const QString& reason, bool missing = false) {
  BoundedFile file;
  file.refusal = reason;
  file.missing = missing;
  return file;
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString tooLarge(qint64 maxBytes) { return QStringLiteral("it is larger than %1").arg(byteLimitText(maxBytes)); }

// Closes the descriptor it holds on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// Up to Wanted bytes into Buffer; fewer only at the end of the file. -1 and
// errno on a failed read.
qint64 readSome(int fd, char* buffer, qint64 wanted) {
  qint64 got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(fd, buffer + got, static_cast<size_t>(wanted - got));
    // A read interrupted by a signal is retried rather than reported as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += n;
  }
  return got;
}

// The file's bytes as stored, cut off at MaxBytes + 1.
BoundedFile readStored(int fd, qint64 maxBytes, QByteArray head) {
  BoundedFile file;
  file.bytes = std::move(head);
  char chunk[chunkBytes];
  for (;;) {
    // Asking for at most maxBytes + 1 minus what is held means one byte past the limit proves the
    // file too large: with maxBytes 10 and a 2-byte head, the first read asks for 9.
    const qint64 n = readSome(fd, chunk, std::min(chunkBytes, maxBytes + 1 - file.bytes.size()));
    if (n < 0) return refused(systemReason(errno));
    if (n == 0) break;
    file.bytes.append(chunk, n);
    if (file.bytes.size() > maxBytes) return refused(tooLarge(maxBytes));
  }
  return file;
}

// Gzip data inflated as it is read: Head, then the rest of the file. Stops
// as soon as the inflated bytes pass MaxBytes.
BoundedFile readInflated(int fd, qint64 maxBytes, const QByteArray& head) {
  z_stream stream{};
  // Adding 16 to MAX_WBITS makes zlib expect a gzip header and trailer rather than raw zlib data.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return refused(QStringLiteral("it cannot be inflated"));
  // Frees zlib's state on every return below.
  struct End {
    z_stream& s;
    ~End() { inflateEnd(&s); }
  } end{stream};
  BoundedFile file;
  QByteArray input = head;
  char in[chunkBytes];
  char out[chunkBytes];
  // The stored bytes count against the limit as well, head included, since the file may grow after
  // fstat.
  qint64 storedBytes = head.size();
  for (;;) {
    if (input.isEmpty()) {
      const qint64 n = readSome(fd, in, chunkBytes);
      if (n < 0) return refused(systemReason(errno));
      // End of file before Z_STREAM_END means the gzip stream is cut short.
      if (n == 0) return refused(QStringLiteral("its gzip compression is broken"));
      storedBytes += n;
      if (storedBytes > maxBytes) return refused(tooLarge(maxBytes));
      input = QByteArray(in, n);
    }
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    int result = Z_OK;
    // Inflate is called again while input remains or the last call filled the output buffer, since
    // a full buffer may leave more output pending.
    while (result == Z_OK && (stream.avail_in > 0 || stream.avail_out == 0)) {
      stream.next_out = reinterpret_cast<Bytef*>(out);
      stream.avail_out = sizeof out;
      result = inflate(&stream, Z_NO_FLUSH);
      // Z_BUF_ERROR: nothing more to do until more input comes.
      const bool needsInput = result == Z_BUF_ERROR && stream.avail_in == 0;
      if (result != Z_OK && result != Z_STREAM_END && !needsInput)
        return refused(QStringLiteral("its gzip compression is broken"));
      file.bytes.append(out, static_cast<qsizetype>(sizeof out - stream.avail_out));
      if (file.bytes.size() > maxBytes)
        return refused(QStringLiteral("it inflates to more than %1").arg(byteLimitText(maxBytes)));
    }
    if (result == Z_STREAM_END) return file;
    // Input that inflate has not consumed is fed again before anything new is read.
    input = input.right(stream.avail_in);
  }
}

}  // namespace

BoundedFile readBoundedFile(const QString& path, qint64 maxBytes, Compression compression) {
  const QByteArray name = QFile::encodeName(path);
  // Refused before opening too: opening some devices does something.
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) {
    const int error = errno;
    // missing is set only when the name leads nowhere (ENOENT or ENOTDIR), not for other stat
    // errors.
    return refused(systemReason(error), error == ENOENT || error == ENOTDIR);
  }
  if (!S_ISREG(info.st_mode)) return refused(QStringLiteral("it is not a regular file"));
  // O_NONBLOCK keeps open from waiting, as on a FIFO with no writer; O_NOCTTY keeps a terminal
  // from becoming the controlling one.
  const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd() < 0) {
    const int error = errno;
    return refused(systemReason(error), error == ENOENT);
  }
  // Checked again on what was opened: the name may have changed in between.
  if (::fstat(file.fd(), &info) != 0) return refused(systemReason(errno));
  if (!S_ISREG(info.st_mode)) return refused(QStringLiteral("it is not a regular file"));
  // The size is only a first check; the readers count bytes as read, because the file may grow
  // after this point.
  if (info.st_size > maxBytes) return refused(tooLarge(maxBytes));

  QByteArray head(2, Qt::Uninitialized);
  const qint64 n = readSome(file.fd(), head.data(), std::min<qint64>(2, maxBytes + 1));
  if (n < 0) return refused(systemReason(errno));
  head.truncate(n);
  // The mark is tested only when both bytes were read, so a file of one byte is always read as
  // stored.
  if (compression == Compression::GzipWhenMarked && head == "\x1f\x8b") return readInflated(file.fd(), maxBytes, head);
  return readStored(file.fd(), maxBytes, head);
}

QString byteLimitText(qint64 bytes) {
  constexpr qint64 kib = 1024, mib = 1024 * kib;
  // Only exact multiples take a unit: 3072 gives "3 KiB", while 1536 gives "1536 bytes".
  if (bytes >= mib && bytes % mib == 0) return QStringLiteral("%1 MiB").arg(bytes / mib);
  if (bytes >= kib && bytes % kib == 0) return QStringLiteral("%1 KiB").arg(bytes / kib);
  return QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace guias

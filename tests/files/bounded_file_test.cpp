// The one rule for reading files from outside: what it reads, and what it
// refuses at once, by the reason the message gives.
#include "files/bounded_file.h"
#include "tests/support/process_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

namespace guias {

namespace {

// One mebibyte (1,048,576 bytes), so the refusals below name it as "1 MiB".
constexpr qint64 limit = 1024 * 1024;

// Runs the system's gzip with -c, feeding the data on standard input, and returns what it writes
// to standard output; the run is allowed 30 seconds.
QByteArray gzipped(const QByteArray& data) {
  ProcessSetup setup;
  setup.input = data;
  return runProcess(QStringLiteral("gzip"), {QStringLiteral("-c")}, std::chrono::seconds(30), setup).output;
}

// The QFile closes when it leaves scope, so every byte is on disk before the path is read; a
// failed open is only an expectation, and the path is still returned.
QString write(const QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("file"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

TEST(BoundedFile, ReadsRegularFilesWithinTheLimitAndRefusesTheRestAtOnce) {
  // 25 bytes repeated 5000 times makes 125,000 bytes: within the limit, and repetitive enough to
  // compress well.
  const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><x/>").repeated(5000);
  const QByteArray packed = gzipped(xml);
  // Without the gzip mark at the start, the GzipWhenMarked cases would read the bytes as stored
  // and never inflate them.
  ASSERT_TRUE(packed.startsWith("\x1f\x8b"));
  struct Case {
    const char* name;
    std::function<QString(const QTemporaryDir&)> make;
    Compression compression;
    QByteArray bytes;  // when read
    QString refusal;   // else
    bool missing = false;
  };
  // A case expects either bytes and no refusal, or a refusal and no bytes. Only the two cases
  // whose path cannot be found are marked missing, and their refusal is the system's own error
  // text.
  const Case cases[] = {
      {"at the limit",
       [](const QTemporaryDir& d) { return write(d, QByteArray(limit, 'x')); },
       Compression::None,
       QByteArray(limit, 'x'),
       {}},
      {"a byte over the limit",
       [](const QTemporaryDir& d) { return write(d, QByteArray(limit + 1, 'x')); },
       Compression::None,
       {},
       QStringLiteral("it is larger than 1 MiB")},
      {"a gzip mark read as stored",
       [&](const QTemporaryDir& d) { return write(d, packed); },
       Compression::None,
       packed,
       {}},
      {"gzip inflated", [&](const QTemporaryDir& d) { return write(d, packed); }, Compression::GzipWhenMarked, xml, {}},
      {"plain text where gzip may be",
       [&](const QTemporaryDir& d) { return write(d, xml); },
       Compression::GzipWhenMarked,
       xml,
       {}},
      {"gzip cut short",
       [&](const QTemporaryDir& d) { return write(d, packed.left(packed.size() / 2)); },
       Compression::GzipWhenMarked,
       {},
       QStringLiteral("its gzip compression is broken")},
      // 64 MiB of zeros in 64 KiB: inflating stops at the limit.
      {"gzip that inflates past the limit",
       [](const QTemporaryDir& d) { return write(d, gzipped(QByteArray(64 * limit, '\0'))); },
       Compression::GzipWhenMarked,
       {},
       QStringLiteral("it inflates to more than 1 MiB")},
      {"a folder",
       [](const QTemporaryDir& d) {
         // Creates a real directory, so the refusal comes from the kind of file and not from a
         // lookup failure.
         QDir().mkpath(d.filePath(QStringLiteral("folder")));
         return d.filePath(QStringLiteral("folder"));
       },
       Compression::None,
       {},
       QStringLiteral("it is not a regular file")},
      {"a FIFO nobody writes",
       [](const QTemporaryDir& d) {
         const QString path = d.filePath(QStringLiteral("fifo"));
         // No writer ever opens this FIFO, so a plain open for reading would block; this case
         // passes only if the reader refuses it without waiting.
         EXPECT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         return path;
       },
       Compression::None,
       {},
       QStringLiteral("it is not a regular file")},
      {"a device that never ends",
       [](const QTemporaryDir&) { return QStringLiteral("/dev/zero"); },
       Compression::GzipWhenMarked,
       {},
       QStringLiteral("it is not a regular file")},
      {"a link to such a device",
       [](const QTemporaryDir& d) {
         const QString path = d.filePath(QStringLiteral("zero"));
         // A symbolic link is checked by what it points to: a link to /dev/zero is refused like
         // the device itself.
         EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
         return path;
       },
       Compression::None,
       {},
       QStringLiteral("it is not a regular file")},
      {"no such file",
       [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("absent")); },
       Compression::None,
       {},
       QStringLiteral("No such file or directory"),
       true},
      {"a file in place of a folder",
       [](const QTemporaryDir& d) { return write(d, "x") + QStringLiteral("/absent"); },
       Compression::None,
       {},
       QStringLiteral("Not a directory"),
       true},
  };
  // Each case gets a fresh temporary directory, removed at the end of its iteration, so the fixed
  // names "file" and "fifo" never clash.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const BoundedFile file = readBoundedFile(c.make(dir), limit, c.compression);
    EXPECT_EQ(file.refusal, c.refusal);
    EXPECT_EQ(file.missing, c.missing);
    // Compared with == so that a failure prints only the size read, not a mebibyte of content.
    EXPECT_TRUE(file.bytes == c.bytes) << file.bytes.size() << " bytes read";
  }
}

// As the cases show, whole mebibytes and whole kibibytes are named in those units, and 1000, which
// is not a multiple of 1024, stays in bytes.
TEST(BoundedFile, LimitsReadAsMessagesWriteThem) {
  EXPECT_EQ(byteLimitText(1024 * 1024), QStringLiteral("1 MiB"));
  EXPECT_EQ(byteLimitText(64 * 1024 * 1024), QStringLiteral("64 MiB"));
  EXPECT_EQ(byteLimitText(512 * 1024), QStringLiteral("512 KiB"));
  EXPECT_EQ(byteLimitText(1000), QStringLiteral("1000 bytes"));
}

}  // namespace

}  // namespace guias

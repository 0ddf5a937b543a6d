// Any settings file reads without crashing, and a quoted password reads back whole.
#include "erp/connection_settings.h"
#include "erp/database_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static QTemporaryDir Dir;
  // QSettings keeps what it parsed while a file keeps its size and time, so
  // every file written here gets a name of its own.
  static int Files = 0;
  const auto NewPath = [] { return Dir.filePath(QStringLiteral("guias-%1.ini").arg(Files++)); };
  QString Path = NewPath();
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
  {
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    File.write(Bytes);
    File.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  try {
    TConnectionSettings::Load(Path);
  } catch (const EDatabaseError&) {
  }

  // Round trip: the input's first line, without quotes or line breaks, as a quoted password.
  QString Secret = QString::fromUtf8(Bytes.left(Bytes.indexOf('\n') < 0 ? Bytes.size() : Bytes.indexOf('\n')));
  Secret.remove(u'"').remove(u'\r');
  QFile::remove(Path);
  Path = NewPath();
  {
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    File.write("[Connection]\nPassword=\"" + Secret.toUtf8() + "\"\n");
    File.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  if (TConnectionSettings::Load(Path).Password != Secret) std::abort();
  QFile::remove(Path);
  return 0;
}

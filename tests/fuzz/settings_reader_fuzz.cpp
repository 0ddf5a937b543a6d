// Any settings file reads without crashing, and a quoted password reads back whole.
#include "erp/connection_settings.h"
#include "erp/database_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("guias.ini"));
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
  {
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    File.write("[Connection]\nPassword=\"" + Secret.toUtf8() + "\"\n");
  }
  if (TConnectionSettings::Load(Path).Password != Secret) std::abort();
  return 0;
}

// Any settings file reads without crashing, and a quoted password reads back
// whole, or is refused by name when it holds a control character.
#include "erp/connection_settings.h"
#include "erp/database_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace guias;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir dir;
  // QSettings keeps what it parsed while a file keeps its size and time, so
  // every file written here gets a name of its own.
  static int files = 0;
  const auto newPath = [] { return dir.filePath(QStringLiteral("guias-%1.ini").arg(files++)); };
  QString path = newPath();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(bytes);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  try {
    ConnectionSettings::load(path);
  } catch (const DatabaseError&) {
  }

  // Round trip: the input's first line, without quotes or line breaks, as a quoted password.
  QString secret = QString::fromUtf8(bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n')));
  secret.remove(u'"').remove(u'\r');
  QFile::remove(path);
  path = newPath();
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write("[Connection]\nPassword=\"" + secret.toUtf8() + "\"\n");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  try {
    if (ConnectionSettings::load(path).password != secret) std::abort();
  } catch (const DatabaseError& e) {
    // A password no driver takes whole is refused by name, never cut.
    if (!e.message().contains(QLatin1String("Connection/Password")) ||
        !e.message().contains(QLatin1String("control character")))
      std::abort();
  }
  QFile::remove(path);
  return 0;
}

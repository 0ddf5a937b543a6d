// The settings reader when the file changes under it or cannot be read.
#include "erp/connection_settings.h"
#include "erp/database_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString& Path, const QByteArray& Text) {
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  File.write(Text);
  File.close();
  File.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

TEST(SettingsFaults, EveryLoadReadsTheFileAsItIsNow) {
  // Two versions of the same size written at once: a reader that keeps what it
  // read before by size and time would give the first one back.
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("guias.ini"));
  for (int Round = 0; Round < 20; ++Round) {
    const QByteArray Password = QByteArray::number(1000 + Round);
    Write(Path, "[Connection]\nPassword=\"" + Password + "\"\n");
    ASSERT_EQ(TConnectionSettings::Load(Path).Password, QString::fromLatin1(Password)) << "round " << Round;
  }
}

TEST(SettingsFaults, AFolderInPlaceOfTheFileCannotBeRead) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("guias.ini"));
  ASSERT_TRUE(QDir().mkpath(Path));
  try {
    TConnectionSettings::Load(Path);
    FAIL() << "a folder was read as settings";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("The settings file %1 cannot be read").arg(Path));
  }
}

}  // namespace

// The settings reader when the file changes under it or cannot be read.
#include "erp/connection_settings.h"
#include "erp/database_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace guias {

namespace {

void write(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

TEST(SettingsFaults, EveryLoadReadsTheFileAsItIsNow) {
  // Two versions of the same size written at once: a reader that keeps what it
  // read before by size and time would give the first one back.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("guias.ini"));
  for (int round = 0; round < 20; ++round) {
    const QByteArray password = QByteArray::number(1000 + round);
    write(path, "[Connection]\nPassword=\"" + password + "\"\n");
    ASSERT_EQ(ConnectionSettings::load(path).password, QString::fromLatin1(password)) << "round " << round;
  }
}

TEST(SettingsFaults, WhatIsNoRegularFileIsRefusedAtOnceByName) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("folder.ini"));
  const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
  const QString link = dir.filePath(QStringLiteral("zero.ini"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
  // A FIFO nobody writes would block a reader forever; a device never ends.
  for (const QString& path : {folder, fifo, link, QStringLiteral("/dev/zero")}) {
    try {
      ConnectionSettings::load(path);
      ADD_FAILURE() << path.toStdString() << " was read as settings";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("The settings file %1 cannot be read: it is not a regular file").arg(path));
    }
  }
}

}  // namespace

}  // namespace guias

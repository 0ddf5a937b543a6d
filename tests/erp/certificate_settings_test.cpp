// The settings that check the SQL Server's certificate: CAFile, read whole at
// load and refused by name when it cannot serve; TrustServerCertificate and
// HostNameInCertificate, and the combinations that would protect nothing.
#include "erp/connection_settings.h"
#include "erp/database_error.h"
#include "tests/support/test_certificates.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace guias {

namespace {

// A certificate that decodes: the test CA's.
QByteArray caPem() {
  // EXPECT rather than ASSERT, so a missing CA only fails the test and yields empty bytes; the
  // message shows why the test certificates could not be made.
  QFile file(TestCertificates::shared().pem("ca"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << TestCertificates::shared().problem().toStdString();
  return file.readAll();
}

// Writes Text to Name in Dir, truncating any earlier file of that name, makes it owner-only and
// returns its path. The loops below rewrite the same name for every case.
QString write(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
  const QString path = dir.filePath(QLatin1String(name));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return path;
}

TEST(CertificateSettings, AreReadWithoutRegardToLetterCaseAndCAFileFromTheSettingsFolder) {
  QTemporaryDir dir;
  const QByteArray pem = caPem();
  write(dir, "ca.pem", pem);
  // Section, keys and the REQUIRE value are all in other letter cases, and cafile is relative. It
  // must resolve against the settings folder and be read whole into caCertificates.
  const ConnectionSettings s = ConnectionSettings::load(
      write(dir, "guias.ini",
            "[connection]\nserver=sqlsrv01\\SBO\nencrypt=REQUIRE\ncafile=ca.pem\ntrustservercertificate=No\n"));
  EXPECT_EQ(s.caFile, dir.filePath(QStringLiteral("ca.pem")));
  EXPECT_EQ(s.caCertificates, pem);
  EXPECT_TRUE(s.verifiesCertificate());
  // Server names an instance (host\SBO), and the name checked in the certificate is the host part,
  // before the backslash.
  EXPECT_EQ(s.certificateHostName(), QStringLiteral("sqlsrv01"));

  // HostNameInCertificate takes the place of Server's host, here an address, as the name to check.
  const ConnectionSettings named = ConnectionSettings::load(
      write(dir, "named.ini", "[Connection]\nServer=10.0.0.5\nEncrypt=require\nHostNameInCertificate=sql.example\n"));
  EXPECT_TRUE(named.verifiesCertificate());
  EXPECT_EQ(named.certificateHostName(), QStringLiteral("sql.example"));

  // None of these verifies: trust is on, or Encrypt is request, or Encrypt is absent, which
  // behaves as request.
  for (const char* text : {"[Connection]\nServer=s\nEncrypt=require\nTrustServerCertificate=YES\n",
                           "[Connection]\nServer=s\nEncrypt=request\n", "[Connection]\nServer=s\n"})
    EXPECT_FALSE(ConnectionSettings::load(write(dir, "other.ini", text)).verifiesCertificate()) << text;
}

TEST(CertificateSettings, WhatCannotServeIsRefusedNamingTheSettingAndTheFile) {
  QTemporaryDir dir;
  const QByteArray pem = caPem();
  write(dir, "ca.pem", pem);
  write(dir, "words.pem", "not a certificate\n");
  // A good certificate followed by a block that is not valid base64, so one readable certificate
  // does not save a file that also holds an unreadable one.
  write(dir, "garbage.pem", pem + "-----BEGIN CERTIFICATE-----\nMIIB!!\n-----END CERTIFICATE-----\n");
  // pem plus maxCaFileBytes newlines passes the limit by the pem's length, whatever the limit's
  // value.
  write(dir, "huge.pem", pem + QByteArray(ConnectionSettings::maxCaFileBytes, '\n'));
  // A folder with a .pem name, so the refusal cannot come from the name alone.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.pem")));
  const struct {
    const char* name;
    QByteArray lines;
    QString says;  // after "The setting Connection/"; %1: the folder, %2: the settings file
  } cases[] = {
      {"missing", "Encrypt=require\nCAFile=absent.pem\n",
       "CAFile in the settings file %2 names %1/absent.pem, which does not exist"},
      {"a folder", "Encrypt=require\nCAFile=folder.pem\n",
       "CAFile in the settings file %2 names %1/folder.pem, which cannot be read as a file"},
      {"a device", "Encrypt=require\nCAFile=/dev/zero\n",
       "CAFile in the settings file %2 names /dev/zero, which cannot be read as a file"},
      {"no certificate", "Encrypt=require\nCAFile=words.pem\n",
       "CAFile in the settings file %2 names %1/words.pem, which holds no PEM certificate"},
      {"a certificate block that does not decode", "Encrypt=require\nCAFile=garbage.pem\n",
       "CAFile in the settings file %2 names %1/garbage.pem, which holds a certificate that cannot be read"},
      {"too large", "Encrypt=require\nCAFile=huge.pem\n",
       "CAFile in the settings file %2 names %1/huge.pem, which is larger than 1 MB"},
      {"without require", "Encrypt=request\nCAFile=ca.pem\n",
       "CAFile in the settings file %2 takes effect only with Encrypt=require; with Encrypt=request no certificate is "
       "checked"},
      {"name without require", "HostNameInCertificate=sql.example\n",
       "HostNameInCertificate in the settings file %2 takes effect only with Encrypt=require"},
      {"with trust", "Encrypt=require\nCAFile=ca.pem\nTrustServerCertificate=yes\n",
       "CAFile in the settings file %2 asks for a check that TrustServerCertificate=yes turns off"},
      {"trust without require", "Encrypt=request\nTrustServerCertificate=yes\n",
       "TrustServerCertificate in the settings file %2 is yes, which needs Encrypt=require; with Encrypt=request the "
       "login and its password may travel unencrypted"},
      {"trust by default, that is with request", "TrustServerCertificate=Yes\n",
       "TrustServerCertificate in the settings file %2 is yes, which needs Encrypt=require; with Encrypt=request"},
      {"trust with encryption off", "Encrypt=OFF\nTrustServerCertificate=yes\n",
       "TrustServerCertificate in the settings file %2 is yes, which needs Encrypt=require; with Encrypt=off"},
      {"trust neither yes nor no", "TrustServerCertificate=maybe\n",
       "TrustServerCertificate in the settings file %2 must be yes or no, not \"maybe\""},
      {"not a host name", "Encrypt=require\nHostNameInCertificate=\"sql;x\"\n",
       "HostNameInCertificate in the settings file %2 must be a host name, not \"sql;x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts with Server=localhost, so the refusal comes from the case's own lines and
    // not from a missing server.
    const QString path = write(dir, "guias.ini", "[Connection]\nServer=localhost\n" + c.lines);
    try {
      ConnectionSettings::load(path);
      ADD_FAILURE() << "loaded";
    } catch (const DatabaseError& e) {
      // The replacements run on a copy, since c is const. The message must begin with the full
      // expected text, not merely contain it.
      EXPECT_TRUE(e.message().startsWith(
          QStringLiteral("The setting Connection/") +
          QString(c.says).replace(QStringLiteral("%1"), dir.path()).replace(QStringLiteral("%2"), path)))
          << e.message().toStdString();
    }
  }
}

}  // namespace

}  // namespace guias

#pragma once

#include "tests/support/tds_server.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace guias {

// Certificates made with openssl for the SQL Server stand-in, once per test
// process: a CA; made out to "localhost" and signed by it ("localhost"), made
// out to another name ("other-name"), expired ("expired"), made for client
// authentication alone ("client-only"); and one that signs itself
// ("self-signed"). Each is File.pem with its key in File.key; "garbage.pem"
// holds a certificate block that is not base64.
class TestCertificates {
 public:
  static const TestCertificates& shared();
  bool made() const { return m_made; }
  QString pem(const char* name) const;
  QString key(const char* name) const;
  // What openssl said when a step failed.
  const QString& problem() const { return m_problem; }

 private:
  TestCertificates();
  bool run(const QStringList& arguments);
  bool makeSigned(const char* name, const char* host, const QByteArray& extensions = {});
  bool makeExpired();

  QTemporaryDir m_dir;
  bool m_made = false;
  QString m_problem;
};

// One way of meeting a server that demands encryption, as the tests of
// guias-print and of the window both run it.
struct CertificateCase {
  // Where a refusal comes: before the login is sent, after it (the server
  // then sees the login but no statement), or on reading the settings.
  enum class Refused { BeforeLogin, AfterLogin, BySettings };

  const char* name;
  const char* certificate;  // the server's, in TestCertificates
  QByteArray server;        // Connection/Server
  QByteArray settings;      // further [Connection] lines; {ca}, {self} and {garbage} stand for those files
  QString says;             // empty: connects; else part of the one message
  TdsServer::Encryption encryption = TdsServer::Encryption::Default;
  Refused refused = Refused::BeforeLogin;
};

// The cases: the CA-signed certificate trusted, pinned self-signed, trust
// switched on, a server that encrypts the login alone met with Encrypt=request;
// and each refusal (unknown issuer, name mismatch, expired, a certificate for
// clients alone, encryption refused, a server that will not encrypt the whole
// session, settings that would protect nothing).
const std::vector<CertificateCase>& certificateCases();

// The stand-in for a case: presenting its certificate, with rows for "A-1".
TdsServer::Options certificateCaseServer(const CertificateCase& c);

// Writes the settings of a case against the server on Port into Folder, for
// its owner alone, and returns the file.
QString writeCertificateCaseSettings(const CertificateCase& c, quint16 port, const QString& folder);

// Runs Check on every case, each with a server of its own and its settings
// file (in Folder, which lives as long as the check); a fixture that cannot
// be made is a test failure.
void forEachCertificateCase(const std::function<void(const CertificateCase&, TdsServer&, const QString& settings,
                                                     const QString& folder)>& check);

}  // namespace guias

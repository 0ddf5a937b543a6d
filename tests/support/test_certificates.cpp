/*
 * Creates, once per process, a throwaway set of TLS files in a temporary directory by running
 * openssl. The set is a CA, a self-signed localhost certificate, CA-signed certificates for other
 * names and key usages, an already expired one and a file that only looks like PEM. Construction
 * stops at the first failed step. certificateCases lists the TLS scenarios, and
 * certificateCaseServer and writeCertificateCaseSettings turn one case into server options and a
 * guias.ini. forEachCertificateCase runs a check over every case against a fresh server.
 */
#include "tests/support/test_certificates.h"

#include "tests/support/process_runner.h"

#include <gtest/gtest.h>
#include <QFile>
#include <chrono>

namespace guias {

namespace {

// The least "openssl ca" needs to sign with dates of its choosing.
const char caConfig[] =
    "[ca]\ndefault_ca = test_ca\n[test_ca]\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\n"
    "default_md = sha256\npolicy = any\ncopy_extensions = copy\n[any]\ncommonName = supplied\n";

// Makes openssl generate a new P-256 elliptic-curve key together with the request. -nodes writes
// the key unencrypted to the given path, so a server can load it without a passphrase.
QStringList newKey(const QString& key) {
  return {QStringLiteral("-newkey"),
          QStringLiteral("ec"),
          QStringLiteral("-pkeyopt"),
          QStringLiteral("ec_paramgen_curve:prime256v1"),
          QStringLiteral("-nodes"),
          QStringLiteral("-keyout"),
          key};
}

// The subject carries the host as common name, e.g. "/CN=localhost".
QString subject(const char* host) { return QStringLiteral("/CN=%1").arg(QLatin1String(host)); }
// This one line serves both as an -addext argument and as a line of an extension file, e.g.
// "subjectAltName=DNS:localhost".
QString altName(const char* host) { return QStringLiteral("subjectAltName=DNS:%1").arg(QLatin1String(host)); }

// Returns true only when the file opened and every byte was written. Empty text yields an empty
// file, which is how index.txt is made.
bool writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

// A function-local static: built on the first call, once even with several threads, and kept until
// exit. Every test sees the same files and the same success or failure.
const TestCertificates& TestCertificates::shared() {
  static const TestCertificates certificates;
  return certificates;
}

QString TestCertificates::pem(const char* name) const {
  // Paths are only computed here; whether the file exists depends on how far construction got.
  return m_dir.filePath(QLatin1String(name) + QStringLiteral(".pem"));
}

QString TestCertificates::key(const char* name) const {
  return m_dir.filePath(QLatin1String(name) + QStringLiteral(".key"));
}

// openssl runs inside the certificate directory, so the relative names in ca.cnf resolve there,
// and it is allowed one minute.
bool TestCertificates::run(const QStringList& arguments) {
  ProcessSetup setup;
  setup.workingDirectory = m_dir.path();
  const ProcessRun openssl = runProcess(QStringLiteral("openssl"), arguments, std::chrono::minutes(1), setup);
  if (openssl.exitCode == 0) return true;
  // Keeps the full command line and openssl's stderr, so a failing test can print exactly which
  // step broke.
  m_problem = QStringLiteral("openssl %1: %2").arg(arguments.join(u' '), openssl.err);
  return false;
}

TestCertificates::TestCertificates() {
  // Validity in days for the CA and the self-signed certificate.
  const QString day = QStringLiteral("30");
  // The && chain runs the steps in order and stops at the first one that fails. The CA comes first
  // because every signed certificate needs its key and PEM. Only a failed openssl run sets
  // m_problem; an invalid directory or a failed file write leaves made false with no message from
  // this code.
  m_made =
      m_dir.isValid() &&
      run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey(key("ca")) +
          QStringList{QStringLiteral("-out"), pem("ca"), QStringLiteral("-days"), day, QStringLiteral("-subj"),
                      QStringLiteral("/CN=Guias Test CA")}) &&
      run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey(key("self-signed")) +
          QStringList{QStringLiteral("-out"), pem("self-signed"), QStringLiteral("-days"), day, QStringLiteral("-subj"),
                      subject("localhost"), QStringLiteral("-addext"), altName("localhost")}) &&
      makeSigned("localhost", "localhost") && makeSigned("other-name", "sql.example") &&
      makeSigned("client-only", "localhost", "extendedKeyUsage=clientAuth\n") && makeExpired() &&
      writeFile(pem("garbage"), "-----BEGIN CERTIFICATE-----\nnot base64 at all!\n-----END CERTIFICATE-----\n");
}

// Writes an extension file holding the subject alternative name plus any extra lines, makes a key
// and a request with the host as CN, then signs the request with the CA. The name reaches the
// certificate through -extfile. For example, makeSigned("client-only", "localhost",
// "extendedKeyUsage=clientAuth\n") writes
// "subjectAltName=DNS:localhost\nextendedKeyUsage=clientAuth\n".
bool TestCertificates::makeSigned(const char* name, const char* host, const QByteArray& extraExtensions) {
  const QString request = m_dir.filePath(QLatin1String(name) + QStringLiteral(".csr"));
  const QString extensions = m_dir.filePath(QLatin1String(name) + QStringLiteral(".ext"));
  // The extension file must exist before the signing step reads it, so the write leads the chain.
  return writeFile(extensions, altName(host).toUtf8() + '\n' + extraExtensions) &&
         run(QStringList{QStringLiteral("req")} + newKey(key(name)) +
             QStringList{QStringLiteral("-out"), request, QStringLiteral("-subj"), subject(host)}) &&
         run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"),
              pem("ca"), QStringLiteral("-CAkey"), key("ca"), QStringLiteral("-set_serial"), QStringLiteral("7"),
              QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"), extensions,
              QStringLiteral("-out"), pem(name)});
}

// Made out to localhost and signed by the CA, valid for one day in 2020.
bool TestCertificates::makeExpired() {
  // Uses "openssl ca" because it takes explicit start and end dates, unlike x509 -req with -days.
  // That command needs its config, an empty index database and a serial file in the working
  // directory, so those are written first. copy_extensions in the config carries the request's
  // subject alternative name into the certificate.
  const QString request = m_dir.filePath(QStringLiteral("expired.csr"));
  return writeFile(m_dir.filePath(QStringLiteral("ca.cnf")), caConfig) &&
         writeFile(m_dir.filePath(QStringLiteral("index.txt")), {}) &&
         writeFile(m_dir.filePath(QStringLiteral("serial")), "01\n") &&
         run(QStringList{QStringLiteral("req")} + newKey(key("expired")) +
             QStringList{QStringLiteral("-out"), request, QStringLiteral("-subj"), subject("localhost"),
                         QStringLiteral("-addext"), altName("localhost")}) &&
         run({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"), QStringLiteral("ca.cnf"),
              QStringLiteral("-cert"), pem("ca"), QStringLiteral("-keyfile"), key("ca"), QStringLiteral("-in"), request,
              QStringLiteral("-out"), pem("expired"), QStringLiteral("-startdate"), QStringLiteral("20200101000000Z"),
              QStringLiteral("-enddate"), QStringLiteral("20200102000000Z"), QStringLiteral("-notext")});
}

const std::vector<CertificateCase>& certificateCases() {
  // Entries give, in order, the case name, the certificate the server presents, the name the
  // client connects to, and the settings lines with placeholders. Next comes a message fragment,
  // or nothing for cases listed without one. Later entries add the server's encryption mode and a
  // Refused stage, and some fragments keep a %1 for the caller to fill.
  static const std::vector<CertificateCase> cases = {
      {"CA-signed, right name, CAFile the CA", "localhost", "localhost", "Encrypt=require\nCAFile={ca}\n", {}},
      {"the self-signed certificate pinned as CAFile",
       "self-signed",
       "localhost",
       "Encrypt=require\nCAFile={self}\n",
       {}},
      {"TrustServerCertificate=yes", "self-signed", "localhost", "Encrypt=require\nTrustServerCertificate=yes\n", {}},
      {"an address, and the name in HostNameInCertificate",
       "localhost",
       "127.0.0.1",
       "Encrypt=require\nCAFile={ca}\nHostNameInCertificate=localhost\n",
       {}},
      {"self-signed against the system's store", "self-signed", "localhost", "Encrypt=require\n",
       QStringLiteral("was not trusted: unknown issuer (no authority in the system's certificate store")},
      {"signed by the CA, CAFile the self-signed one", "localhost", "localhost", "Encrypt=require\nCAFile={self}\n",
       QStringLiteral("was not trusted: unknown issuer (no certificate in Connection/CAFile, ")},
      {"made out to another name", "other-name", "localhost", "Encrypt=require\nCAFile={ca}\n",
       QStringLiteral("was not trusted: name mismatch (its certificate is not made out to localhost)")},
      {"an address that is not the certificate's name", "localhost", "127.0.0.1", "Encrypt=require\nCAFile={ca}\n",
       QStringLiteral("was not trusted: name mismatch (its certificate is not made out to 127.0.0.1)")},
      {"expired", "expired", "localhost", "Encrypt=require\nCAFile={ca}\n",
       QStringLiteral("was not trusted: certificate expired")},
      {"Encrypt=off", "localhost", "localhost", "Encrypt=off\n",
       QStringLiteral("demands encryption and Connection/Encrypt is off: set Encrypt=require")},
      {"a certificate for client authentication alone", "client-only", "localhost", "Encrypt=require\nCAFile={ca}\n",
       QStringLiteral("was not trusted: unsuitable certificate purpose (its extended key usage does not include "
                      "server authentication)")},
      {"a CAFile whose certificate block is not base64", "localhost", "localhost",
       "Encrypt=require\nCAFile={garbage}\n", QStringLiteral("which holds a certificate that cannot be read"),
       TdsServer::Encryption::Default, CertificateCase::Refused::BySettings},
      {"the login alone encrypted, Encrypt=request",
       "localhost",
       "localhost",
       "Encrypt=request\n",
       {},
       TdsServer::Encryption::LoginOnly},
      {"the login alone encrypted, Encrypt=require", "localhost", "localhost", "Encrypt=require\nCAFile={ca}\n",
       QStringLiteral("did not agree to encrypt the session: it agreed to encrypt the login alone"),
       TdsServer::Encryption::LoginOnly, CertificateCase::Refused::AfterLogin},
      {"the login alone encrypted, Encrypt=require, trust switched on", "self-signed", "localhost",
       "Encrypt=require\nTrustServerCertificate=yes\n",
       QStringLiteral("did not agree to encrypt the session: it agreed to encrypt the login alone"),
       TdsServer::Encryption::LoginOnly, CertificateCase::Refused::AfterLogin},
      {"no encryption at all, Encrypt=require", "localhost", "localhost", "Encrypt=require\nCAFile={ca}\n",
       QStringLiteral("did not agree to encrypt the session: it answered that it does not encrypt"),
       TdsServer::Encryption::NotSupported},
      {"TrustServerCertificate=yes with Encrypt=request", "self-signed", "localhost",
       "Encrypt=request\nTrustServerCertificate=yes\n",
       QStringLiteral("TrustServerCertificate in the settings file %1 is yes, which needs Encrypt=require"),
       TdsServer::Encryption::Default, CertificateCase::Refused::BySettings},
      {"TrustServerCertificate=yes with Encrypt=off", "self-signed", "localhost",
       "Encrypt=off\nTrustServerCertificate=yes\n",
       QStringLiteral("TrustServerCertificate in the settings file %1 is yes, which needs Encrypt=require"),
       TdsServer::Encryption::Default, CertificateCase::Refused::BySettings},
  };
  // Built on first use and kept for the whole run, like the shared certificates.
  return cases;
}

// The server always presents the case's certificate and key, so by the Options rules it demands
// encryption unless the case picks another mode.
TdsServer::Options certificateCaseServer(const CertificateCase& c) {
  TdsServer::Options options;
  // One row, so a case that connects has exactly one item to read.
  options.rows = {{"A-1", QStringLiteral("Broca de acero"), "7790001"}};
  options.tlsCertificate = TestCertificates::shared().pem(c.certificate);
  options.tlsKey = TestCertificates::shared().key(c.certificate);
  options.encryption = c.encryption;
  return options;
}

QString writeCertificateCaseSettings(const CertificateCase& c, quint16 port, const QString& folder) {
  const TestCertificates& certificates = TestCertificates::shared();
  // Default Options carry the user and password the server is started with, so the login itself
  // always matches and only TLS decides the outcome.
  const TdsServer::Options login;
  QByteArray settings = c.settings;
  // The placeholders become paths in the local file-name encoding, e.g. {ca} becomes the CA's .pem
  // path inside the shared directory.
  settings.replace("{ca}", QFile::encodeName(certificates.pem("ca")));
  settings.replace("{self}", QFile::encodeName(certificates.pem("self-signed")));
  settings.replace("{garbage}", QFile::encodeName(certificates.pem("garbage")));
  const QString path = folder + QStringLiteral("/guias.ini");
  QFile ini(path);
  // When the file cannot be opened, the path is still returned with nothing written there.
  if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) return path;
  // Access is limited to the owner because the file carries the login password.
  ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  // The fixed lines come first and the case's own lines after them, all in the Connection group.
  ini.write("[Connection]\nDriver=FreeTDS\nServer=" + c.server + "\nPort=" + QByteArray::number(port) +
            "\nUser=" + login.user.toUtf8() + "\nPassword=" + login.password.toUtf8() + "\n" + settings);
  return path;
}

// The check receives the case, its running server, the path of the written guias.ini and the
// folder holding it.
void forEachCertificateCase(const std::function<void(const CertificateCase&, TdsServer&, const QString& settings,
                                                     const QString& folder)>& check) {
  const TestCertificates& certificates = TestCertificates::shared();
  // ASSERT_TRUE returns from this function, so no case runs when the certificates could not be
  // made.
  ASSERT_TRUE(certificates.made()) << certificates.problem().toStdString();
  for (const CertificateCase& c : certificateCases()) {
    // SCOPED_TRACE labels every failure inside this iteration with the case name.
    SCOPED_TRACE(c.name);
    // A fresh server per case keeps each case's recorded events apart.
    TdsServer server(certificateCaseServer(c));
    // A server that fails to start ends the whole loop, not just this case.
    ASSERT_TRUE(server.started());
    // Each case gets its own folder, removed when the iteration ends after the check returns.
    QTemporaryDir folder;
    check(c, server, writeCertificateCaseSettings(c, server.port(), folder.path()), folder.path());
  }
}

}  // namespace guias

#include "erp/server_certificate_check.h"

#include "erp/database_error.h"

#include <dlfcn.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <netdb.h>
#include <sys/socket.h>
#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

namespace guias {

namespace {

DriverFileListener driverFileListener = nullptr;

void announce(const QString& path) {
  if (driverFileListener) driverFileListener(path);
}

// FreeTDS opens its log once per process and keeps it: every check of the
// process names the same folder and log, and reads the log from where it ended.
QTemporaryDir& privateFolder() {
  static QTemporaryDir folder;
  static const bool announced = [] {
    if (!folder.isValid()) return false;
    for (const char* file : {"freetds.conf", "freetds.log"}) announce(folder.filePath(QLatin1String(file)));
    announce(folder.path());
    return true;
  }();
  Q_UNUSED(announced);
  return folder;
}

QString logPath() { return privateFolder().filePath(QStringLiteral("freetds.log")); }

// FreeTDS's log levels are bits; 0x4 is its errors alone. Its steps (0x20)
// would say what the server answered on encryption, but write a few lines for
// every row.
constexpr const char* logLevels = "0x4";

// The TLS sessions GnuTLS begins and ends on this thread while an attempt to
// connect is watched (ServerCertificateCheck::open).
thread_local ServerCertificateCheck::TlsSessions* watchedSessions = nullptr;

template <typename Function>
Function libraryDefinition(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// A freetds.conf value ends at ";" or "#", and blanks are folded.
bool fitsFreeTdsConf(const QString& value) {
  static const QRegularExpression cut(QStringLiteral("[\\s;#=\\[\\]]"));
  return !value.isEmpty() && !value.contains(cut);
}

QSet<QString> addressesOf(const QString& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  QSet<QString> addresses;
  if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0) return addresses;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    char text[NI_MAXHOST];
    if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
      addresses.insert(QString::fromLatin1(text));
  }
  ::freeaddrinfo(found);
  return addresses;
}

// FreeTDS 1.3 connects to the host whose name it checks: a certificate name
// other than Server's host must lead to the same machine.
void requireSameMachine(const ConnectionSettings& s, const QString& host) {
  const QString server = s.server.section(u'\\', 0, 0);
  if (host.compare(server, Qt::CaseInsensitive) == 0) return;
  if (!addressesOf(host).intersects(addressesOf(server)))
    throw DatabaseError(
        QStringLiteral("The setting Connection/HostNameInCertificate in the settings file %1 names %2, which does not "
                       "lead to the address of Connection/Server %3: the FreeTDS ODBC driver connects to the name "
                       "it checks the certificate against")
            .arg(s.path, host, server));
}

void write(const QString& path, const QByteArray& data) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
    throw DatabaseError(QStringLiteral("The file %1 for the ODBC driver cannot be written").arg(path));
}

// GnuTLS's certificate status bits, as FreeTDS logs them.
struct StatusBit {
  unsigned bit;
  const char* reason;
};
constexpr StatusBit statusBits[] = {
    {GNUTLS_CERT_REVOKED, "certificate revoked"},
    {GNUTLS_CERT_SIGNER_NOT_CA, "issuer not a certificate authority"},
    {GNUTLS_CERT_INSECURE_ALGORITHM, "insecure signature algorithm"},
    {GNUTLS_CERT_NOT_ACTIVATED, "certificate not valid yet"},
    {GNUTLS_CERT_EXPIRED, "certificate expired"},
    {GNUTLS_CERT_SIGNATURE_FAILURE, "signature does not verify"},
    {GNUTLS_CERT_REVOCATION_DATA_SUPERSEDED, "revocation data superseded"},
    {GNUTLS_CERT_UNEXPECTED_OWNER, "unexpected owner"},
    {GNUTLS_CERT_REVOCATION_DATA_ISSUED_IN_FUTURE, "revocation data issued in the future"},
    {GNUTLS_CERT_SIGNER_CONSTRAINTS_FAILURE,
     "issuer's constraints broken (its issuer may not sign it: name constraints, key usage or path length)"},
    {GNUTLS_CERT_MISMATCH, "not the certificate expected"},
    {GNUTLS_CERT_PURPOSE_MISMATCH,
     "unsuitable certificate purpose (its extended key usage does not include server authentication)"},
    {GNUTLS_CERT_MISSING_OCSP_STATUS, "revocation status missing"},
    {GNUTLS_CERT_INVALID_OCSP_STATUS, "revocation status invalid"},
    {GNUTLS_CERT_UNKNOWN_CRIT_EXTENSIONS, "unknown critical extension"},
};
constexpr unsigned signerNotFound = GNUTLS_CERT_SIGNER_NOT_FOUND;
// Set with every reason above: says nothing of its own.
constexpr unsigned invalid = GNUTLS_CERT_INVALID;

unsigned knownBits() {
  unsigned bits = signerNotFound | invalid;
  for (const StatusBit& s : statusBits) bits |= s.bit;
  return bits;
}

}  // namespace

void setDriverFileListener(DriverFileListener listener) { driverFileListener = listener; }

bool ServerCertificateCheck::neededFor(const ConnectionSettings& settings) {
  return !settings.usesSQLite() && settings.encrypt != QLatin1String("request");
}

ServerCertificateCheck::ServerCertificateCheck(ConnectionSettings settings) : m_settings(std::move(settings)) {
  static QAtomicInt counter;
  m_section = QStringLiteral("guias-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString ServerCertificateCheck::connectionString() const {
  const QString section = m_settings.verifiesCertificate() ? m_section : QString();
  const std::optional<QString> log = odbcValue(logPath());  // none: a folder no parser reads whole
  if (!log) return m_settings.odbcConnectionString(section);
  return m_settings.odbcConnectionString(section) +
         QStringLiteral("DumpFile=%1;DebugFlags=%2;").arg(*log, QLatin1String(logLevels));
}

QString ServerCertificateCheck::sectionText() const {
  const QString host = m_settings.certificateHostName();
  const QString instance = m_settings.server.section(u'\\', 1);
  const QString caFile = m_settings.caCertificates.isEmpty()
                             ? QStringLiteral("system")
                             : privateFolder().filePath(m_section + QStringLiteral(".pem"));
  QString text = QStringLiteral("[%1]\n\thost = %2\n\tport = %3\n").arg(m_section, host).arg(m_settings.port);
  if (!instance.isEmpty()) text += QStringLiteral("\tinstance = %1\n").arg(instance);
  return text + QStringLiteral("\tca file = %1\n\tcheck certificate hostname = yes\n").arg(caFile);
}

void ServerCertificateCheck::prepare() {
  if (!privateFolder().isValid())
    throw DatabaseError(
        QStringLiteral("No private folder for the ODBC driver's files: %1").arg(privateFolder().errorString()));
  m_logStart = QFileInfo(logPath()).size();
  if (!m_settings.verifiesCertificate()) return;
  const QString host = m_settings.certificateHostName();
  const QString instance = m_settings.server.section(u'\\', 1);
  if (!fitsFreeTdsConf(host) || !(instance.isEmpty() || fitsFreeTdsConf(instance)))
    throw DatabaseError(QStringLiteral("The setting Connection/Server in the settings file %1 cannot name a server "
                                       "whose certificate is checked: it holds blanks or one of ;#=[]")
                            .arg(m_settings.path));
  requireSameMachine(m_settings, host);
  if (!m_settings.caCertificates.isEmpty()) {
    const QString pem = privateFolder().filePath(m_section + QStringLiteral(".pem"));
    announce(pem);
    write(pem, m_settings.caCertificates);
  }
  const QString conf = privateFolder().filePath(QStringLiteral("freetds.conf"));
  write(conf, sectionText().toUtf8());
  qputenv("FREETDSCONF", QFile::encodeName(conf));
}

bool ServerCertificateCheck::open(QSqlDatabase& db) {
  // A program linked without exporting them would count no session and
  // refuse every server for a reason that is not the server's.
  const bool exported = ::dlsym(RTLD_DEFAULT, "gnutls_init") == reinterpret_cast<void*>(&::gnutls_init) &&
                        ::dlsym(RTLD_DEFAULT, "gnutls_deinit") == reinterpret_cast<void*>(&::gnutls_deinit);
  if (m_settings.encrypt == QLatin1String("require") && !exported)
    throw DatabaseError(QStringLiteral("%1 cannot be checked for encryption: this program was built without "
                                       "exporting its GnuTLS functions to the ODBC driver")
                            .arg(serverName()));
  m_sessions = {};
  watchedSessions = &m_sessions;
  const bool opened = db.open();
  watchedSessions = nullptr;
  return opened;
}

QString ServerCertificateCheck::attemptLog() const {
  QFile log(logPath());
  if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logStart)) return {};
  return QString::fromUtf8(log.read(maxAttemptLogBytes));
}

QString ServerCertificateCheck::serverName() const {
  return QStringLiteral("The SQL Server %1 (port %2)").arg(m_settings.server).arg(m_settings.port);
}

QString ServerCertificateCheck::refusal() const {
  const QString text = attemptLog();
  const bool handshakeFailed = text.contains(QLatin1String("handshake failed: "));
  if (m_settings.encrypt == QLatin1String("off")) {
    // With Encrypt=off FreeTDS sets up encryption only when the server demands it.
    if (!handshakeFailed) return {};
    return QStringLiteral(
               "%1 demands encryption and Connection/Encrypt is off: set Encrypt=require; the login and "
               "its password were not sent")
        .arg(serverName());
  }
  // FreeTDS gives up before the login, without a word, when the server's
  // answer to its request for encryption sets none up.
  if (m_settings.encrypt == QLatin1String("require") && m_sessions.begun == 0 &&
      text.contains(QLatin1String("login packet rejected")))
    return QStringLiteral(
               "%1 did not agree to encrypt the session: it answered that it does not encrypt, and "
               "Connection/Encrypt is require; the login and its password were not sent")
        .arg(serverName());
  const QString why = reasons(text);
  if (why.isEmpty()) return {};
  return QStringLiteral("%1 was not trusted: %2; the login and its password were not sent").arg(serverName(), why);
}

QString ServerCertificateCheck::unencryptedSession() const {
  if (m_settings.encrypt != QLatin1String("require")) return {};
  // FreeTDS ends the TLS session right after the login when the server
  // agreed to encrypt the login alone; a session that carries the whole
  // connection is still open.
  if (m_sessions.begun > m_sessions.ended) return {};
  const QString answer = m_sessions.begun > 0
                             ? QStringLiteral(
                                   "it agreed to encrypt the login alone, so the statement and the rows "
                                   "would travel in clear (a server that breaks the protocol, or someone "
                                   "in between who rewrote its answer)")
                             : QStringLiteral("no encryption was set up");
  return QStringLiteral(
             "%1 did not agree to encrypt the session: %2; the connection was closed before any "
             "statement was sent")
      .arg(serverName(), answer);
}

QString ServerCertificateCheck::reasons(const QString& text) const {
  static const QRegularExpression status(QStringLiteral("Certificate status: (\\d+)"));
  static const QRegularExpression failed(QStringLiteral("handshake failed: ([^\\n]*)"));
  QStringList why;
  if (const auto m = status.match(text); m.hasMatch()) {
    const unsigned bits = m.captured(1).toUInt();
    if (bits & signerNotFound)
      why << (m_settings.caCertificates.isEmpty()
                  ? QStringLiteral("unknown issuer (no authority in the system's certificate store signed its "
                                   "certificate; name the certificate or its issuer in Connection/CAFile)")
                  : QStringLiteral("unknown issuer (no certificate in Connection/CAFile, %1, signed its certificate)")
                        .arg(m_settings.caFile));
    for (const StatusBit& s : statusBits)
      if (bits & s.bit) why << QLatin1String(s.reason);
    if (const unsigned other = bits & ~knownBits())
      why << QStringLiteral("certificate refused (GnuTLS status 0x%1)").arg(other, 0, 16);
  }
  if (text.contains(QLatin1String("Certificate hostname does not match")))
    why << QStringLiteral("name mismatch (its certificate is not made out to %1)")
               .arg(m_settings.certificateHostName());
  if (why.isEmpty())
    if (const auto m = failed.match(text); m.hasMatch())
      why << QStringLiteral("the encryption could not be set up (%1)").arg(m.captured(1).trimmed());
  return why.join(QStringLiteral("; "));
}

}  // namespace guias

// GnuTLS's sessions begin and end here for every caller in the process, as
// below; those of a watched attempt to connect are counted.
extern "C" int gnutls_init(gnutls_session_t* session, unsigned int flags) {
  static const auto begin = guias::libraryDefinition<int (*)(gnutls_session_t*, unsigned int)>("gnutls_init");
  const int result = begin(session, flags);
  if (result == GNUTLS_E_SUCCESS && guias::watchedSessions) ++guias::watchedSessions->begun;
  return result;
}

extern "C" void gnutls_deinit(gnutls_session_t session) {
  static const auto end = guias::libraryDefinition<void (*)(gnutls_session_t)>("gnutls_deinit");
  if (session && guias::watchedSessions) ++guias::watchedSessions->ended;
  end(session);
}

// FreeTDS checks the server's certificate with this GnuTLS function, which
// leaves the certificate's purpose unchecked: a certificate made for clients
// alone would pass. Defined here and exported from the program, it takes the
// library's place for every caller in the process: the same check, with the
// purpose of a TLS server. This process is a TLS client only.
extern "C" int gnutls_certificate_verify_peers2(gnutls_session_t session, unsigned int* status) {
  static char serverAuthentication[] = GNUTLS_KP_TLS_WWW_SERVER;
  gnutls_typed_vdata_st purpose{};
  purpose.type = GNUTLS_DT_KEY_PURPOSE_OID;
  purpose.data = reinterpret_cast<unsigned char*>(serverAuthentication);
  return gnutls_certificate_verify_peers(session, &purpose, 1, status);
}

#include "erp/server_certificate_check.h"

#include "erp/database_error.h"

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

// FreeTDS's log levels are bits; 0x4 is its errors alone.
constexpr const char* errorsOnly = "0x4";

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
    {1u << 5, "certificate revoked"},          {1u << 7, "issuer not a certificate authority"},
    {1u << 8, "insecure signature algorithm"}, {1u << 9, "certificate not valid yet"},
    {1u << 10, "certificate expired"},         {1u << 11, "signature does not verify"},
};
constexpr unsigned signerNotFound = 1u << 6;

}  // namespace

void setDriverFileListener(DriverFileListener listener) { driverFileListener = listener; }

bool ServerCertificateCheck::neededFor(const ConnectionSettings& settings) {
  return settings.verifiesCertificate() || (!settings.usesSQLite() && settings.encrypt == QLatin1String("off"));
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
         QStringLiteral("DumpFile=%1;DebugFlags=%2;").arg(*log, QLatin1String(errorsOnly));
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

QString ServerCertificateCheck::refusal() const {
  QFile log(logPath());
  if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logStart)) return {};
  const QString text = QString::fromUtf8(log.read(256 * 1024));
  const bool handshakeFailed = text.contains(QLatin1String("handshake failed: "));
  if (!m_settings.verifiesCertificate() && handshakeFailed)
    // With Encrypt=off FreeTDS sets up encryption only when the server demands it.
    return QStringLiteral(
               "The SQL Server %1 (port %2) demands encryption and Connection/Encrypt is off: set "
               "Encrypt=require; the login and its password were not sent")
        .arg(m_settings.server)
        .arg(m_settings.port);
  const QString why = m_settings.verifiesCertificate() ? reasons(text) : QString();
  if (why.isEmpty()) return {};
  return QStringLiteral("The SQL Server %1 (port %2) was not trusted: %3; the login and its password were not sent")
      .arg(m_settings.server)
      .arg(m_settings.port)
      .arg(why);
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

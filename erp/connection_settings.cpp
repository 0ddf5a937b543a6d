#include "erp/connection_settings.h"

#include "erp/database_error.h"
#include "erp/read_only_statement.h"
#include "files/bounded_file.h"

#include <gnutls/x509.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace guias {

namespace {

QString iniValue(const QString& raw) {
  if (!raw.startsWith(u'"')) {
    const int comment = raw.indexOf(u';');
    return (comment < 0 ? raw : raw.left(comment)).trimmed();
  }
  QString value;
  for (int i = 1; i < raw.size(); ++i) {
    if (raw[i] != u'"') {
      value += raw[i];
    } else if (i + 1 < raw.size() && raw[i + 1] == u'"') {
      value += u'"';
      ++i;
    } else {
      break;
    }
  }
  return value;
}

bool needsBraces(const QString& value) {
  if (value.isEmpty()) return false;
  return value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.front().isSpace() ||
         value.back().isSpace();
}

void refuseReadablePassword(const QString& path) {
  const QFileInfo info(path);
  const auto open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                    QFileDevice::WriteOther | QFileDevice::ExeOther;
  if (info.permissions() & open)
    throw DatabaseError(QStringLiteral("The settings file %1 holds a password and can be read by other users; "
                                       "allow only its owner to read it (chmod 0600 %1)")
                            .arg(path));
}

// Every section and key the file may hold, as the program names them.
// clang-format off
const char* const knownSettingNames[] = {
    "Connection/Driver", "Connection/Server",   "Connection/Port",        "Connection/Database",
    "Connection/User",   "Connection/Password", "Connection/Workstation", "Connection/Encrypt",
    "Connection/File",   "Query/Statement",     "Query/Timeout",          "Printer/Name",
    "Label/Template",    "Window/Preview",
    "Connection/CAFile", "Connection/TrustServerCertificate", "Connection/HostNameInCertificate",
};
// clang-format on

// The settings as read: "Section/Key" in the program's spelling, and what the
// file holds that the program does not know.
struct IniContents {
  QSettings::SettingsMap values;
  QStringList unknown;
  QStringList repeated;  // sections and settings given more than once
};

// The known section of that name, letter case aside; empty when there is none.
QString knownSection(const QString& name) {
  for (const char* setting : knownSettingNames) {
    const QString section = QString::fromLatin1(setting).section(u'/', 0, 0);
    if (section.compare(name, Qt::CaseInsensitive) == 0) return section;
  }
  return {};
}

// The known setting Section/Key, letter case aside; empty when there is none.
QString knownSetting(const QString& section, const QString& key) {
  const QString wanted = section + u'/' + key;
  for (const char* setting : knownSettingNames)
    if (wanted.compare(QLatin1String(setting), Qt::CaseInsensitive) == 0) return QLatin1String(setting);
  return {};
}

// Reads an INI file the way operators write it, and as Windows reads INI
// files: sections and keys without regard to letter case, backslashes literal
// (host\instance, DOMAIN\user), commas not making lists, ";" starting a
// comment, and a value in double quotes taken whole ("" inside is one ").
// A line that is neither is named by its number only: it may hold a secret.
IniContents readOperatorIni(QIODevice& device) {
  IniContents ini;
  QString section;      // as the program spells it; empty when unknown
  QString fileSection;  // as the file spells it
  QStringList sections;
  int lineNumber = 0;
  while (!device.atEnd()) {
    ++lineNumber;
    const QString line = QString::fromUtf8(device.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      fileSection = line.mid(1, line.size() - 2).trimmed();
      section = knownSection(fileSection);
      if (section.isEmpty()) ini.unknown << u'[' + fileSection + u']';
      if (!section.isEmpty() && sections.contains(section)) ini.repeated << u'[' + section + u']';
      sections << section;
      continue;
    }
    const int eq = line.indexOf(u'=');
    if (eq <= 0) {
      ini.unknown << QStringLiteral("line %1, which is neither [Section] nor Key=value").arg(lineNumber);
      continue;
    }
    const QString key = line.left(eq).trimmed();
    if (!fileSection.isEmpty() && section.isEmpty()) continue;  // its section is named already
    const QString setting = knownSetting(section, key);
    if (setting.isEmpty()) {
      ini.unknown << (fileSection.isEmpty() ? key : section + u'/' + key);
      continue;
    }
    if (ini.values.contains(setting)) ini.repeated << setting;
    ini.values.insert(setting, iniValue(line.mid(eq + 1).trimmed()));
  }
  return ini;
}

// The settings at Path, read through readOperatorIni; nothing when there is no
// file. Read as every file from outside is (files/bounded_file.h): a FIFO, a
// device or a file larger than maxFileBytes is refused unread.
QSettings::SettingsMap readSettingsFile(const QString& path) {
  BoundedFile file = readBoundedFile(path, ConnectionSettings::maxFileBytes);
  if (file.missing) return {};
  if (!file.read())
    throw DatabaseError(QStringLiteral("The settings file %1 cannot be read: %2").arg(path, file.refusal));
  QByteArray& text = file.bytes;
  QBuffer buffer(&text);
  buffer.open(QIODevice::ReadOnly);
  const IniContents ini = readOperatorIni(buffer);
  if (!ini.unknown.isEmpty())
    throw DatabaseError(QStringLiteral("The settings file %1 holds what this program does not know: %2; "
                                       "the settings are %3")
                            .arg(path, ini.unknown.join(QStringLiteral(", ")),
                                 ConnectionSettings::knownSettings().join(QStringLiteral(", "))));
  if (!ini.repeated.isEmpty())
    throw DatabaseError(QStringLiteral("The settings file %1 gives %2 more than once; keep one of each, so that "
                                       "what is used is what was meant")
                            .arg(path, ini.repeated.join(QStringLiteral(", "))));
  return ini.values;
}

[[noreturn]] void refuseSetting(const QString& setting, const QString& path, const QString& rule) {
  throw DatabaseError(QStringLiteral("The setting %1 in the settings file %2 %3").arg(setting, path, rule));
}

// A whole-number setting from Low to High, or Fallback when it is absent.
int numberSetting(const QSettings::SettingsMap& ini, const QString& setting, const QString& path, int fallback, int low,
                  int high, const QString& unit = {}) {
  const auto value = ini.constFind(setting);
  if (value == ini.constEnd()) return fallback;
  bool isNumber = false;
  const int number = value->toString().toInt(&isNumber);
  if (!isNumber || number < low || number > high)
    refuseSetting(setting, path,
                  QStringLiteral("must be a number %1from %2 to %3, not \"%4\"")
                      .arg(unit.isEmpty() ? QString() : QStringLiteral("of %1 ").arg(unit))
                      .arg(low)
                      .arg(high)
                      .arg(value->toString()));
  return number;
}

// Encrypt: off, request or require, letter case aside.
QString encryptSetting(const QSettings::SettingsMap& ini, const QString& path, const QString& fallback) {
  const auto value = ini.constFind(QStringLiteral("Connection/Encrypt"));
  if (value == ini.constEnd()) return fallback;
  const QString mode = value->toString().toLower();
  if (mode != QLatin1String("off") && mode != QLatin1String("request") && mode != QLatin1String("require"))
    refuseSetting(QStringLiteral("Connection/Encrypt"), path,
                  QStringLiteral("must be off, request or require, not \"%1\"").arg(value->toString()));
  return mode;
}

// TrustServerCertificate: yes or no, letter case aside.
bool trustSetting(const QSettings::SettingsMap& ini, const QString& path) {
  const QString setting = QStringLiteral("Connection/TrustServerCertificate");
  const QString value = ini.value(setting, QStringLiteral("no")).toString();
  if (value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) return true;
  if (value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) return false;
  refuseSetting(setting, path, QStringLiteral("must be yes or no, not \"%1\"").arg(value));
}

// Whether every PEM certificate block of Text decodes to a certificate.
bool certificatesDecode(const QByteArray& text) {
  const gnutls_datum_t pem{reinterpret_cast<unsigned char*>(const_cast<char*>(text.constData())),
                           static_cast<unsigned>(text.size())};
  gnutls_x509_crt_t* list = nullptr;
  unsigned count = 0;
  if (gnutls_x509_crt_list_import2(&list, &count, &pem, GNUTLS_X509_FMT_PEM, 0) < 0) return false;
  for (unsigned i = 0; i < count; ++i) gnutls_x509_crt_deinit(list[i]);
  gnutls_free(list);
  return count > 0;
}

// The certificates of CAFile, read whole now so that what is checked is what
// was read; a file that is missing, not a regular file, too large, holds no
// PEM certificate or one that does not decode is refused by name.
QByteArray caCertificates(const QString& file, const QString& path) {
  const QString setting = QStringLiteral("Connection/CAFile");
  const QFileInfo info(file);
  QFile pem(file);
  if (!info.exists()) refuseSetting(setting, path, QStringLiteral("names %1, which does not exist").arg(file));
  if (!info.isFile() || !pem.open(QIODevice::ReadOnly))
    refuseSetting(setting, path, QStringLiteral("names %1, which cannot be read as a file").arg(file));
  const QByteArray text = pem.read(ConnectionSettings::maxCaFileBytes + 1);
  if (text.size() > ConnectionSettings::maxCaFileBytes)
    refuseSetting(setting, path, QStringLiteral("names %1, which is larger than 1 MB").arg(file));
  if (!text.contains("-----BEGIN CERTIFICATE-----"))
    refuseSetting(setting, path, QStringLiteral("names %1, which holds no PEM certificate").arg(file));
  if (!certificatesDecode(text))
    refuseSetting(setting, path,
                  QStringLiteral("names %1, which holds a certificate that cannot be read (a PEM block that is "
                                 "not a certificate in base64)")
                      .arg(file));
  return text;
}

// A host name as a certificate carries it: letters, digits, "-", "." (and
// ":" for an IPv6 address); nothing a freetds.conf line would cut.
bool isHostName(const QString& name) {
  if (name.isEmpty() || name.size() > 253) return false;
  for (const QChar c : name)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'.' && c != u':') return false;
  return true;
}

// A switch: on or off, letter case aside; Fallback when absent.
bool onOffSetting(const QSettings::SettingsMap& ini, const QString& setting, const QString& path, bool fallback) {
  const auto value = ini.constFind(setting);
  if (value == ini.constEnd()) return fallback;
  const QString text = value->toString().toLower();
  if (text != QLatin1String("on") && text != QLatin1String("off"))
    refuseSetting(setting, path, QStringLiteral("must be on or off, not \"%1\"").arg(value->toString()));
  return text == QLatin1String("on");
}

// A process that holds a password writes no core dump and cannot be attached
// to by another process of the same user.
void keepOutOfCoreDumps() {
#ifdef __linux__
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

// unixODBC ends a braced value at the first "}" that is not doubled; FreeTDS
// ends it at the first "}" followed by ";" and keeps "}}" as two. Bare, both
// read up to the next ";" and take "{", "}" and "=" as plain text.
bool mustBeBraced(const QString& value) {
  return value.contains(u';') || value.startsWith(u'{') || value.front().isSpace() || value.back().isSpace();
}

// A value neither parser can read whole is refused before connecting (odbcProblem);
// written without its "}" it can at least not end early and start a key.
void append(QStringList& pairs, const QString& key, const QString& value) {
  if (value.isEmpty()) return;
  pairs << key + u'=' + odbcValue(value).value_or(u'{' + QString(value).remove(u'}') + u'}');
}

// The name of SQLite's ODBC driver and its kin: SQLite3, "SQLite3 ODBC Driver".
bool namesSqliteOdbc(const QString& driver) {
  return driver.startsWith(QLatin1String("sqlite"), Qt::CaseInsensitive) &&
         driver.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0;
}

QString settingsFileText(const QString& path) {
  return QStringLiteral("the settings file %1").arg(path.isEmpty() ? ConnectionSettings::defaultPath() : path);
}

bool holdsControl(const QString& value) {
  return std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Qt's ODBC driver takes any connection string that holds ".dsn" for the name
// of a file DSN, and the connection then fails whatever else it says.
bool looksLikeFileDsn(const QString& value) { return value.contains(QLatin1String(".dsn"), Qt::CaseInsensitive); }

}  // namespace

QString odbcEscape(const QString& value) {
  if (!needsBraces(value)) return value;
  QString doubled = value;
  doubled.replace(QStringLiteral("}"), QStringLiteral("}}"));
  return u'{' + doubled + u'}';
}

std::optional<QString> odbcValue(const QString& value) {
  if (value.isEmpty() || !mustBeBraced(value)) return value;
  if (value.contains(u'}')) return std::nullopt;
  return u'{' + value + u'}';
}

std::optional<QList<QPair<QString, QString>>> parseOdbcPairs(const QString& text) {
  QList<QPair<QString, QString>> pairs;
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype eq = text.indexOf(u'=', i);
    if (eq < 0) return text.mid(i).trimmed().isEmpty() ? std::optional(pairs) : std::nullopt;
    QPair<QString, QString> pair{text.mid(i, eq - i).trimmed(), {}};
    i = eq + 1;
    if (i < text.size() && text[i] == u'{') {
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] != u'}') {
          pair.second += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'}') {
          pair.second += u'}';
          ++i;
        } else {
          break;
        }
      }
      if (++i < text.size() && text[i] != u';') return std::nullopt;
    } else {
      const qsizetype semi = text.indexOf(u';', i);
      pair.second = text.mid(i, (semi < 0 ? text.size() : semi) - i);
      i = semi < 0 ? text.size() : semi;
    }
    pairs << pair;
    ++i;
  }
  return pairs;
}

QString ConnectionSettings::defaultPath() {
  const QString fromEnvironment = qEnvironmentVariable("GUIAS_CONFIG");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/guias/guias.ini");
}

QStringList ConnectionSettings::knownDrivers() { return {QStringLiteral("FreeTDS"), QStringLiteral("SQLite")}; }

QString ConnectionSettings::driverProblem() const {
  for (const QString& known : knownDrivers())
    if (driver.compare(known, Qt::CaseInsensitive) == 0) return {};
  const QString where = QStringLiteral("The setting Connection/Driver in %1").arg(settingsFileText(path));
  if (namesSqliteOdbc(driver))
    return QStringLiteral(
               "%1 names \"%2\", SQLite's ODBC driver, which offers none of SQLite's guards (extensions, file "
               "functions, time and size limits): write Driver=SQLite, whose built-in driver reads the same files")
        .arg(where, driver.left(80));
  return QStringLiteral(
             "%1 names \"%2\", which is not a driver this program uses: write Driver=FreeTDS for a SQL Server or "
             "Driver=SQLite for a SQLite file")
      .arg(where, driver.left(80));
}

QString ConnectionSettings::valueProblem() const {
  const std::pair<const char*, const QString*> values[] = {
      {"Driver", &driver},     {"Server", &server},           {"Database", &database}, {"User", &user},
      {"Password", &password}, {"Workstation", &workstation}, {"File", &file},         {"Encrypt", &encrypt},
  };
  for (const auto& [setting, value] : values)
    if (holdsControl(*value))
      return QStringLiteral(
                 "The setting Connection/%1 in %2 holds a control character (a line break, a tab, a NUL), "
                 "which no driver takes whole")
          .arg(QLatin1String(setting), settingsFileText(path));
  return {};
}

QStringList ConnectionSettings::knownSettings() {
  QStringList names;
  for (const char* setting : knownSettingNames) names << QLatin1String(setting);
  return names;
}

namespace {

// A relative Label/Template is read from the settings file's folder, so a
// settings file and its label travel together.
QString templatePath(const QString& value, const QString& settingsPath) {
  if (value.isEmpty() || QDir::isAbsolutePath(value)) return value;
  return QDir::cleanPath(QFileInfo(settingsPath).absoluteDir().filePath(value));
}

// CAFile, HostNameInCertificate and TrustServerCertificate. The first two mean
// a check that only Encrypt=require makes: elsewhere they would protect nothing.
// TrustServerCertificate=yes reads as "encrypted, unchecked", which only
// Encrypt=require keeps: elsewhere the login may go in clear.
void loadCertificateSettings(const QSettings::SettingsMap& ini, ConnectionSettings& s) {
  const QString& path = s.path;
  s.trustServerCertificate = trustSetting(ini, path);
  if (s.trustServerCertificate && s.encrypt != QLatin1String("require"))
    refuseSetting(
        QStringLiteral("Connection/TrustServerCertificate"), path,
        QStringLiteral("is yes, which needs Encrypt=require; with Encrypt=%1 the login and its password may travel "
                       "unencrypted")
            .arg(s.encrypt));
  s.caFile = templatePath(ini.value(QStringLiteral("Connection/CAFile")).toString(), path);
  s.hostNameInCertificate = ini.value(QStringLiteral("Connection/HostNameInCertificate")).toString();
  for (const auto& [setting, value] :
       {std::pair{QStringLiteral("Connection/CAFile"), s.caFile},
        std::pair{QStringLiteral("Connection/HostNameInCertificate"), s.hostNameInCertificate}}) {
    if (value.isEmpty()) continue;
    if (s.encrypt != QLatin1String("require"))
      refuseSetting(setting, path,
                    QStringLiteral("takes effect only with Encrypt=require; with Encrypt=%1 no certificate is checked")
                        .arg(s.encrypt));
    if (s.trustServerCertificate)
      refuseSetting(setting, path,
                    QStringLiteral("asks for a check that TrustServerCertificate=yes turns off; keep one of them"));
  }
  if (!s.hostNameInCertificate.isEmpty() && !isHostName(s.hostNameInCertificate))
    refuseSetting(QStringLiteral("Connection/HostNameInCertificate"), path,
                  QStringLiteral("must be a host name, not \"%1\"").arg(s.hostNameInCertificate));
  if (!s.caFile.isEmpty()) s.caCertificates = caCertificates(s.caFile, path);
}

}  // namespace

ConnectionSettings ConnectionSettings::load(const QString& path) {
  ConnectionSettings s;
  s.path = path;
  // Read afresh on every call: QSettings keeps the files it has read and can
  // miss a change of the same size made within its timestamps' precision.
  const QSettings::SettingsMap ini = readSettingsFile(path);
  const auto text = [&](const char* key, const QString& fallback) {
    return ini.value(QLatin1String(key), fallback).toString();
  };
  s.driver = text("Connection/Driver", s.driver);
  if (const QString problem = s.driverProblem(); !problem.isEmpty()) throw DatabaseError(problem);
  for (const QString& known : knownDrivers())
    if (s.driver.compare(known, Qt::CaseInsensitive) == 0) s.driver = known;
  s.server = text("Connection/Server", s.server);
  s.port = numberSetting(ini, QStringLiteral("Connection/Port"), path, s.port, 1, 65535);
  s.database = text("Connection/Database", s.database);
  s.user = text("Connection/User", s.user);
  s.password = text("Connection/Password", s.password);
  s.workstation = text("Connection/Workstation", s.workstation);
  s.encrypt = encryptSetting(ini, path, s.encrypt);
  s.file = text("Connection/File", s.file);
  if (const QString problem = s.valueProblem(); !problem.isEmpty()) throw DatabaseError(problem);
  loadCertificateSettings(ini, s);
  s.statement = text("Query/Statement", s.statement);
  if (const QString problem = readOnlyStatementProblem(s.statement, s.statementDialect()); !problem.isEmpty())
    refuseSetting(QStringLiteral("Query/Statement"), path, problem);
  s.queryTimeoutSeconds = numberSetting(ini, QStringLiteral("Query/Timeout"), path, s.queryTimeoutSeconds, 2,
                                        maxQueryTimeoutSeconds, QStringLiteral("seconds"));
  s.printerName = text("Printer/Name", s.printerName);
  s.labelTemplate = templatePath(text("Label/Template", QString()), path);
  s.showPreview = onOffSetting(ini, QStringLiteral("Window/Preview"), path, s.showPreview);
  if (!s.password.isEmpty()) refuseReadablePassword(path);
  if (qEnvironmentVariableIsSet("GUIAS_PASSWORD")) s.password = qEnvironmentVariable("GUIAS_PASSWORD");
  if (!s.password.isEmpty()) keepOutOfCoreDumps();
  return s;
}

ConnectionSettings ConnectionSettings::sqLiteFile(const QString& file) {
  ConnectionSettings s;
  s.driver = QStringLiteral("SQLite");
  s.file = file;
  return s;
}

bool ConnectionSettings::usesSQLite() const {
  return driver.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

SqlDialect ConnectionSettings::statementDialect() const {
  return usesSQLite() ? SqlDialect::SQLite : SqlDialect::SqlServer;
}

bool ConnectionSettings::verifiesCertificate() const {
  return !usesSQLite() && encrypt == QLatin1String("require") && !trustServerCertificate;
}

QString ConnectionSettings::certificateHostName() const {
  return hostNameInCertificate.isEmpty() ? server.section(u'\\', 0, 0) : hostNameInCertificate;
}

QString ConnectionSettings::odbcConnectionString(const QString& freeTdsSection) const {
  QStringList pairs;
  pairs << QStringLiteral("DRIVER=") + u'{' + QString(driver).remove(u'}') + u'}';
  if (freeTdsSection.isEmpty())
    append(pairs, QStringLiteral("Server"), server);
  else
    append(pairs, QStringLiteral("Servername"), freeTdsSection);
  if (!server.isEmpty()) append(pairs, QStringLiteral("Port"), QString::number(port));
  append(pairs, QStringLiteral("Database"), file.isEmpty() ? database : file);
  append(pairs, QStringLiteral("UID"), user);
  append(pairs, QStringLiteral("PWD"), password);
  append(pairs, QStringLiteral("WSID"), workstation);
  append(pairs, QStringLiteral("APP"), QStringLiteral("Guias"));
  append(pairs, QStringLiteral("ClientCharset"), QStringLiteral("UTF-8"));
  append(pairs, QStringLiteral("TDS_Version"), QStringLiteral("7.4"));
  append(pairs, QStringLiteral("Encryption"), encrypt);
  append(pairs, QStringLiteral("PacketSize"), QString::number(packetSize));
  // FreeTDS waits this long for the server's reply, then asks the server to
  // cancel and waits as long again for it to confirm: half the limit each.
  append(pairs, QStringLiteral("Timeout"), QString::number(queryTimeoutSeconds / 2));
  // The closing ";" keeps the last value whole: Qt's ODBC driver counts the
  // terminating NUL into the length it hands over.
  return pairs.join(u';') + u';';
}

QString ConnectionSettings::odbcProblem() const {
  const bool toFile = !file.isEmpty();
  // Some drivers read the connection string again themselves, ignoring
  // braces (SQLite's takes "File=x;LoadExt=lib.so" as two keys): where a
  // database is, is never written with those characters.
  for (const auto& [setting, value] :
       {std::pair{"Server", &server}, std::pair{"Database", &database}, std::pair{"File", &file}})
    if (value->contains(u';') || value->contains(u'{') || value->contains(u'}'))
      return QStringLiteral(
                 "The setting Connection/%1 cannot hold \";\", \"{\" or \"}\": the ODBC driver could read "
                 "what follows as settings of its own")
          .arg(QLatin1String(setting));
  const struct {
    const char* setting;
    const QString& value;
    bool braced;  // always written in braces
  } values[] = {{"Driver", driver, true},
                {"Server", server, false},
                {toFile ? "File" : "Database", toFile ? file : database, false},
                {"User", user, false},
                {"Password", password, false},
                {"Workstation", workstation, false},
                {"Encrypt", encrypt, false}};
  for (const auto& v : values) {
    const bool writable = v.braced ? !v.value.contains(u'}') : odbcValue(v.value).has_value();
    if (!writable)
      return QStringLiteral(
                 "The setting Connection/%1 cannot be passed to the ODBC driver: a value that holds "
                 "\";\", begins with \"{\" or has blanks at its ends cannot also hold \"}\"")
          .arg(QLatin1String(v.setting));
    if (looksLikeFileDsn(v.value))
      return QStringLiteral(
                 "The setting Connection/%1 cannot hold \".dsn\": the ODBC driver would look for a "
                 "file DSN of that name")
          .arg(QLatin1String(v.setting));
  }
  return {};
}

QString ConnectionSettings::missingTargetProblem() const {
  const QString where = path.isEmpty() ? defaultPath() : path;
  const QString file = QFileInfo::exists(where)
                           ? QStringLiteral("the settings file %1").arg(where)
                           : QStringLiteral("the settings file %1, which does not exist").arg(where);
  if (usesSQLite() && this->file.isEmpty())
    return QStringLiteral("No database file is set: write it in Connection/File in %1").arg(file);
  if (!usesSQLite() && server.isEmpty() && this->file.isEmpty())
    return QStringLiteral("No server is set: write the SQL Server's name in Connection/Server in %1").arg(file);
  return {};
}

QString ConnectionSettings::unknownPrinterText() const {
  return QStringLiteral(
             "The setting Printer/Name in the settings file %1 names \"%2\", which is not a printer "
             "here; guias-print --list-printers lists the printers, and an empty Name prints to the "
             "default printer")
      .arg(path.isEmpty() ? defaultPath() : path, printerName);
}

QString ConnectionSettings::odbcConnectOptions() const {
  return QStringLiteral(
             "SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;"
             "SQL_ATTR_PACKET_SIZE=%2")
      .arg(loginTimeoutSeconds)
      .arg(packetSize);
}

}  // namespace guias

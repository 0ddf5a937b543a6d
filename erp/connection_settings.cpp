#include "erp/connection_settings.h"

#include "erp/database_error.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {

bool NeedsBraces(const QString& Value) {
  if (Value.isEmpty()) return false;
  return Value.contains(u';') || Value.contains(u'{') || Value.contains(u'}') ||
         Value.front().isSpace() || Value.back().isSpace();
}

void RefuseReadablePassword(const QString& Path) {
  const QFileInfo Info(Path);
  const auto Open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  if (Info.permissions() & Open)
    throw EDatabaseError(
        QStringLiteral("The settings file %1 holds a password and can be read by other users; "
                       "allow only its owner to read it (chmod 0600 %1)")
            .arg(Path));
}

void Append(QStringList& Pairs, const QString& Key, const QString& Value) {
  if (!Value.isEmpty()) Pairs << Key + u'=' + OdbcEscape(Value);
}

}  // namespace

QString OdbcEscape(const QString& Value) {
  if (!NeedsBraces(Value)) return Value;
  QString Doubled = Value;
  Doubled.replace(QStringLiteral("}"), QStringLiteral("}}"));
  return u'{' + Doubled + u'}';
}

QString TConnectionSettings::DefaultPath() {
  const QString FromEnvironment = qEnvironmentVariable("GUIAS_CONFIG");
  if (!FromEnvironment.isEmpty()) return FromEnvironment;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/guias/guias.ini");
}

TConnectionSettings TConnectionSettings::Load(const QString& Path) {
  TConnectionSettings S;
  const QSettings Ini(Path, QSettings::IniFormat);
  const auto Text = [&](const char* Key, const QString& Default) {
    return Ini.value(QLatin1String(Key), Default).toString();
  };
  S.Driver = Text("Connection/Driver", S.Driver);
  S.Server = Text("Connection/Server", S.Server);
  S.Port = Ini.value(QStringLiteral("Connection/Port"), S.Port).toInt();
  S.Database = Text("Connection/Database", S.Database);
  S.User = Text("Connection/User", S.User);
  S.Password = Text("Connection/Password", S.Password);
  S.Workstation = Text("Connection/Workstation", S.Workstation);
  S.Encrypt = Text("Connection/Encrypt", S.Encrypt);
  S.File = Text("Connection/File", S.File);
  S.Statement = Text("Query/Statement", S.Statement);
  if (!S.Password.isEmpty()) RefuseReadablePassword(Path);
  if (qEnvironmentVariableIsSet("GUIAS_PASSWORD")) S.Password = qEnvironmentVariable("GUIAS_PASSWORD");
  return S;
}

bool TConnectionSettings::UsesSQLite() const {
  return Driver.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

QString TConnectionSettings::OdbcConnectionString() const {
  QStringList Pairs;
  Pairs << QStringLiteral("DRIVER=") + u'{' + QString(Driver).replace(u'}', QStringLiteral("}}")) + u'}';
  Append(Pairs, QStringLiteral("Server"), Server);
  if (!Server.isEmpty()) Append(Pairs, QStringLiteral("Port"), QString::number(Port));
  Append(Pairs, QStringLiteral("Database"), File.isEmpty() ? Database : File);
  Append(Pairs, QStringLiteral("UID"), User);
  Append(Pairs, QStringLiteral("PWD"), Password);
  Append(Pairs, QStringLiteral("WSID"), Workstation);
  Append(Pairs, QStringLiteral("APP"), QStringLiteral("Guias"));
  Append(Pairs, QStringLiteral("ClientCharset"), QStringLiteral("UTF-8"));
  Append(Pairs, QStringLiteral("TDS_Version"), QStringLiteral("7.4"));
  Append(Pairs, QStringLiteral("Encryption"), Encrypt);
  Append(Pairs, QStringLiteral("PacketSize"), QString::number(PacketSize));
  Append(Pairs, QStringLiteral("Timeout"), QString::number(QueryTimeoutSeconds));
  return Pairs.join(u';') + u';';
}

QString TConnectionSettings::OdbcConnectOptions() const {
  return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;"
                        "SQL_ATTR_PACKET_SIZE=%2")
      .arg(LoginTimeoutSeconds)
      .arg(PacketSize);
}

#include "erp/connection_settings.h"

#include "erp/database_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {

QString IniValue(const QString& Raw) {
  if (!Raw.startsWith(u'"')) {
    const int Comment = Raw.indexOf(u';');
    return (Comment < 0 ? Raw : Raw.left(Comment)).trimmed();
  }
  QString Value;
  for (int I = 1; I < Raw.size(); ++I) {
    if (Raw[I] != u'"') {
      Value += Raw[I];
    } else if (I + 1 < Raw.size() && Raw[I + 1] == u'"') {
      Value += u'"';
      ++I;
    } else {
      break;
    }
  }
  return Value;
}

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

// Reads an INI file the way operators write it: backslashes are literal
// (host\instance, DOMAIN\user), commas do not make lists, ";" starts a
// comment, and a value in double quotes is taken whole ("" inside is one ").
bool ReadOperatorIni(QIODevice& Device, QSettings::SettingsMap& Map) {
  QString Section;
  while (!Device.atEnd()) {
    const QString Line = QString::fromUtf8(Device.readLine()).trimmed();
    if (Line.isEmpty() || Line.startsWith(u';') || Line.startsWith(u'#')) continue;
    if (Line.startsWith(u'[') && Line.endsWith(u']')) {
      Section = Line.mid(1, Line.size() - 2).trimmed();
      continue;
    }
    const int Eq = Line.indexOf(u'=');
    if (Eq <= 0) continue;
    const QString Key = Line.left(Eq).trimmed();
    Map.insert(Section.isEmpty() ? Key : Section + u'/' + Key, IniValue(Line.mid(Eq + 1).trimmed()));
  }
  return true;
}


// unixODBC ends a braced value at the first "}" that is not doubled; FreeTDS
// ends it at the first "}" followed by ";" and keeps "}}" as two. Bare, both
// read up to the next ";" and take "{", "}" and "=" as plain text.
bool MustBeBraced(const QString& Value) {
  return Value.contains(u';') || Value.startsWith(u'{') || Value.front().isSpace() || Value.back().isSpace();
}

// A value neither parser can read whole is refused before connecting (OdbcProblem);
// written without its "}" it can at least not end early and start a key.
void Append(QStringList& Pairs, const QString& Key, const QString& Value) {
  if (Value.isEmpty()) return;
  Pairs << Key + u'=' + OdbcValue(Value).value_or(u'{' + QString(Value).remove(u'}') + u'}');
}

// Qt's ODBC driver takes any connection string that holds ".dsn" for the name
// of a file DSN, and the connection then fails whatever else it says.
bool LooksLikeFileDsn(const QString& Value) { return Value.contains(QLatin1String(".dsn"), Qt::CaseInsensitive); }

}  // namespace

QString OdbcEscape(const QString& Value) {
  if (!NeedsBraces(Value)) return Value;
  QString Doubled = Value;
  Doubled.replace(QStringLiteral("}"), QStringLiteral("}}"));
  return u'{' + Doubled + u'}';
}

std::optional<QString> OdbcValue(const QString& Value) {
  if (Value.isEmpty() || !MustBeBraced(Value)) return Value;
  if (Value.contains(u'}')) return std::nullopt;
  return u'{' + Value + u'}';
}

std::optional<QList<QPair<QString, QString>>> ParseOdbcPairs(const QString& Text) {
  QList<QPair<QString, QString>> Pairs;
  qsizetype I = 0;
  while (I < Text.size()) {
    const qsizetype Eq = Text.indexOf(u'=', I);
    if (Eq < 0) return Text.mid(I).trimmed().isEmpty() ? std::optional(Pairs) : std::nullopt;
    QPair<QString, QString> Pair{Text.mid(I, Eq - I).trimmed(), {}};
    I = Eq + 1;
    if (I < Text.size() && Text[I] == u'{') {
      for (++I;; ++I) {
        if (I >= Text.size()) return std::nullopt;
        if (Text[I] != u'}') {
          Pair.second += Text[I];
        } else if (I + 1 < Text.size() && Text[I + 1] == u'}') {
          Pair.second += u'}';
          ++I;
        } else {
          break;
        }
      }
      if (++I < Text.size() && Text[I] != u';') return std::nullopt;
    } else {
      const qsizetype Semi = Text.indexOf(u';', I);
      Pair.second = Text.mid(I, (Semi < 0 ? Text.size() : Semi) - I);
      I = Semi < 0 ? Text.size() : Semi;
    }
    Pairs << Pair;
    ++I;
  }
  return Pairs;
}

QString TConnectionSettings::DefaultPath() {
  const QString FromEnvironment = qEnvironmentVariable("GUIAS_CONFIG");
  if (!FromEnvironment.isEmpty()) return FromEnvironment;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/guias/guias.ini");
}

TConnectionSettings TConnectionSettings::Load(const QString& Path) {
  TConnectionSettings S;
  // Read afresh on every call: QSettings keeps the files it has read and can
  // miss a change of the same size made within its timestamps' precision.
  QSettings::SettingsMap Ini;
  const QFileInfo Info(Path);
  if (Info.exists()) {
    QFile File(Path);
    if (Info.isDir() || !File.open(QIODevice::ReadOnly))
      throw EDatabaseError(QStringLiteral("The settings file %1 cannot be read").arg(Path));
    ReadOperatorIni(File, Ini);
  }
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

TConnectionSettings TConnectionSettings::SQLiteFile(const QString& File) {
  TConnectionSettings S;
  S.Driver = QStringLiteral("SQLite");
  S.File = File;
  return S;
}

bool TConnectionSettings::UsesSQLite() const {
  return Driver.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

QString TConnectionSettings::OdbcConnectionString() const {
  QStringList Pairs;
  Pairs << QStringLiteral("DRIVER=") + u'{' + QString(Driver).remove(u'}') + u'}';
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
  // The closing ";" keeps the last value whole: Qt's ODBC driver counts the
  // terminating NUL into the length it hands over.
  return Pairs.join(u';') + u';';
}

QString TConnectionSettings::OdbcProblem() const {
  const bool ToFile = !File.isEmpty();
  const struct {
    const char* Setting;
    const QString& Value;
    bool Braced;  // always written in braces
  } Values[] = {{"Driver", Driver, true},     {"Server", Server, false},
                {ToFile ? "File" : "Database", ToFile ? File : Database, false},
                {"User", User, false},         {"Password", Password, false},
                {"Workstation", Workstation, false}, {"Encrypt", Encrypt, false}};
  for (const auto& V : Values) {
    const bool Writable = V.Braced ? !V.Value.contains(u'}') : OdbcValue(V.Value).has_value();
    if (!Writable)
      return QStringLiteral("The setting Connection/%1 cannot be passed to the ODBC driver: a value that holds "
                            "\";\", begins with \"{\" or has blanks at its ends cannot also hold \"}\"")
          .arg(QLatin1String(V.Setting));
    if (LooksLikeFileDsn(V.Value))
      return QStringLiteral("The setting Connection/%1 cannot hold \".dsn\": the ODBC driver would look for a "
                            "file DSN of that name")
          .arg(QLatin1String(V.Setting));
  }
  return {};
}

QString TConnectionSettings::OdbcConnectOptions() const {
  return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;"
                        "SQL_ATTR_PACKET_SIZE=%2")
      .arg(LoginTimeoutSeconds)
      .arg(PacketSize);
}

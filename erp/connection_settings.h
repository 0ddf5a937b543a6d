#pragma once

#include "erp/sql_tokens.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace guias {

// The connection settings and the item query's statement: the only settings
// the program has. Read from an INI file (see defaultPath); a missing file
// means every default.
struct ConnectionSettings {
  QString driver = QStringLiteral("FreeTDS");  // one of knownDrivers(): FreeTDS, or SQLite for a local file
  QString server;                              // host or host\instance
  int port = 1433;
  QString database = QStringLiteral("DOZ_UREDAZERA");
  QString user;
  QString password;
  QString workstation;
  QString encrypt = QStringLiteral("request");  // off | request | require
  // Checking the server's certificate, with Encrypt=require: CAFile names the
  // PEM certificates trusted (empty: the system's store), held here as read at
  // load; HostNameInCertificate the name the certificate must carry when it is
  // not Server's host. TrustServerCertificate=yes checks nothing.
  QString caFile;
  QByteArray caCertificates;
  QString hostNameInCertificate;
  bool trustServerCertificate = false;
  QString file;  // the database file, for file-based drivers
  QString statement = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode");
  // The longest the item query's load may take, first row to last, cancelling it included.
  int queryTimeoutSeconds = defaultQueryTimeoutSeconds;
  QString printerName;  // empty: the default printer
  // A label layout document; empty: the built-in label. A relative path in
  // the file is taken from the settings file's folder.
  QString labelTemplate;
  bool showPreview = false;  // the label preview window shown at start
  QString path;              // the settings file these came from, or where it was looked for

  static constexpr int loginTimeoutSeconds = 15;
  static constexpr int defaultQueryTimeoutSeconds = 30;
  static constexpr int maxQueryTimeoutSeconds = 3600;
  static constexpr int packetSize = 4096;
  // A settings file larger than this is refused.
  static constexpr qint64 maxFileBytes = 1024 * 1024;
  // A CAFile larger than this is refused: a few certificates take a few KB.
  static constexpr qint64 maxCaFileBytes = 1024 * 1024;

  // The drivers a settings file may name, as the program spells them: FreeTDS's
  // ODBC driver for a SQL Server, and Qt's own SQLite driver for a local file.
  // Any other name, a path to a library included, is refused before anything
  // is loaded.
  static QStringList knownDrivers();

  // GUIAS_CONFIG when set, else guias/guias.ini in the user's configuration folder.
  static QString defaultPath();
  // Every setting a file may hold, as "Section/Key".
  static QStringList knownSettings();
  // Reads Path; GUIAS_PASSWORD, when set, stands in for the file's Password.
  // Sections and keys are read without regard to letter case. Throws
  // DatabaseError, naming the file, when it cannot be read, is larger than
  // maxFileBytes, holds a section, key or line this program does not know, a
  // setting with a value it cannot take (Port, Encrypt, Query/Timeout), a
  // statement that is not one query that only reads, or a Password that group
  // or others can read. Once a password is loaded the process makes no core
  // dump, which would hold it.
  static ConnectionSettings load(const QString& path);
  // The defaults, reading the SQLite database file File instead of a server.
  static ConnectionSettings sqLiteFile(const QString& file);

  bool usesSQLite() const;
  // The database whose functions the statement may call.
  SqlDialect statementDialect() const;
  // Why Driver is not one of knownDrivers(), naming the setting and the
  // settings file; empty when it is.
  QString driverProblem() const;
  // Why a Connection value cannot be handed to a driver (a control character,
  // which a driver would cut the value at or read as a line of its own),
  // naming the setting and the settings file; empty when every one can.
  QString valueProblem() const;
  // Whether the server's certificate is to be checked before the login is sent.
  bool verifiesCertificate() const;
  // The host the certificate must name: HostNameInCertificate, else Server's host.
  QString certificateHostName() const;
  // The ODBC connection string, password included: hand it to the driver, never to a person.
  // With FreeTdsSection it names that freetds.conf section in place of Server.
  QString odbcConnectionString(const QString& freeTdsSection = {}) const;
  // Why these settings cannot reach the ODBC driver unchanged, naming the setting but never
  // its value; empty when they can. Connect only when it is empty.
  QString odbcProblem() const;
  // Why these settings name nothing to connect to (no server, no database file),
  // naming the setting and the settings file; empty when they do.
  QString missingTargetProblem() const;
  // The connect options Qt's ODBC driver applies before connecting.
  QString odbcConnectOptions() const;
  // What to say when Printer/Name names no printer of the print service.
  QString unknownPrinterText() const;
};

// Reads "key=value;key={va;lue}" pairs written with that rule, in order;
// nothing when the text breaks it (an unclosed brace, a pair without "=").
std::optional<QList<QPair<QString, QString>>> parseOdbcPairs(const QString& text);

// A value as ODBC expects it inside a connection string: in braces, with "}"
// doubled, when it holds ";", "{", "}" or blanks at its ends. FreeTDS does not
// read "}}" that way; connection strings use odbcValue.
QString odbcEscape(const QString& value);

// A value as both unixODBC and FreeTDS read it back whole from a connection
// string: bare where it can be, else in braces; none when neither works.
std::optional<QString> odbcValue(const QString& value);

}  // namespace guias

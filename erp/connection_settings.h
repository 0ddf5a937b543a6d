#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The connection settings and the item query's statement: the only settings
// the program has. Read from an INI file (see DefaultPath); a missing file
// means every default.
struct TConnectionSettings {
  QString Driver = QStringLiteral("FreeTDS");  // an ODBC driver name, or "SQLite" for a local file
  QString Server;                              // host or host\instance
  int Port = 1433;
  QString Database = QStringLiteral("DOZ_UREDAZERA");
  QString User;
  QString Password;
  QString Workstation;
  QString Encrypt = QStringLiteral("request");  // off | request | require
  QString File;                                 // the database file, for file-based drivers
  QString Statement = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode");

  static constexpr int LoginTimeoutSeconds = 15;
  static constexpr int QueryTimeoutSeconds = 30;
  static constexpr int PacketSize = 4096;

  // GUIAS_CONFIG when set, else guias/guias.ini in the user's configuration folder.
  static QString DefaultPath();
  // Reads Path; GUIAS_PASSWORD, when set, stands in for the file's Password.
  // Throws EDatabaseError when the file holds a Password that group or others can read.
  static TConnectionSettings Load(const QString& Path);
  // The defaults, reading the SQLite database file File instead of a server.
  static TConnectionSettings SQLiteFile(const QString& File);

  bool UsesSQLite() const;
  // The ODBC connection string, password included: hand it to the driver, never to a person.
  QString OdbcConnectionString() const;
  // Why these settings cannot reach the ODBC driver unchanged, naming the setting but never
  // its value; empty when they can. Connect only when it is empty.
  QString OdbcProblem() const;
  // The connect options Qt's ODBC driver applies before connecting.
  QString OdbcConnectOptions() const;
};

// Reads "key=value;key={va;lue}" pairs written with that rule, in order;
// nothing when the text breaks it (an unclosed brace, a pair without "=").
std::optional<QList<QPair<QString, QString>>> ParseOdbcPairs(const QString& Text);

// A value as ODBC expects it inside a connection string: in braces, with "}"
// doubled, when it holds ";", "{", "}" or blanks at its ends. FreeTDS does not
// read "}}" that way; connection strings use OdbcValue.
QString OdbcEscape(const QString& Value);

// A value as both unixODBC and FreeTDS read it back whole from a connection
// string: bare where it can be, else in braces; none when neither works.
std::optional<QString> OdbcValue(const QString& Value);

#pragma once

#include "erp/connection_settings.h"

#include <QSqlDatabase>
#include <QString>

namespace guias {

// Has the FreeTDS ODBC driver check the SQL Server's certificate before the
// login is sent (settings that verifiesCertificate()), tells why a server
// that demands encryption was refused with Encrypt=off, and, with
// Encrypt=require, whether the server agreed to encrypt the whole session.
// GnuTLS's gnutls_certificate_verify_peers2, gnutls_init and gnutls_deinit are
// defined by this program (see the source) and take the library's place.
//
// FreeTDS 1.3 takes the trusted certificates and the name check only from a
// freetds.conf section: the connection names a section of a file in a folder
// of this process's own, FREETDSCONF pointing at it. FreeTDS reports a refused certificate only as a
// failed connection; the reason is in its error log, which it writes to that
// folder too (errors only: never the password nor any row).
// Called with each path the folder of this process's own may come to hold
// (its files, then the folder itself) as it is first needed, so that the
// program can have them removed should a signal stop it; none when null. Set
// before connecting.
using DriverFileListener = void (*)(const QString& path);
void setDriverFileListener(DriverFileListener listener);

class ServerCertificateCheck {
 public:
  explicit ServerCertificateCheck(ConnectionSettings settings);
  // Whether Settings need one: an ODBC connection that requires or never encrypts.
  static bool neededFor(const ConnectionSettings& settings);

  // The ODBC connection string that has FreeTDS read the section and log its errors.
  QString connectionString() const;
  // Writes the section and points FREETDSCONF at it; call before every attempt
  // to connect. Throws DatabaseError when the certificate's host name leads
  // elsewhere than Server or the files cannot be written.
  void prepare();
  // TLS sessions begun and ended during an attempt to connect.
  struct TlsSessions {
    int begun = 0;
    int ended = 0;
  };

  // Opens Db (an ODBC connection through FreeTDS), counting the TLS sessions
  // GnuTLS begins and ends meanwhile on this thread.
  bool open(QSqlDatabase& db);
  // Why FreeTDS refused the server's certificate, the server refused
  // Encrypt=off or would not encrypt with Encrypt=require, in the attempt
  // since prepare(), as a message naming the server and the reason; empty
  // when its log names no refusal. Call when the attempt failed.
  QString refusal() const;
  // With Encrypt=require, after an attempt that succeeded: why the session is
  // not encrypted as a whole (the server agreed to encrypt the login alone),
  // as a message naming the server; empty when it is.
  QString unencryptedSession() const;

  // Of FreeTDS's log, the most one attempt's part is read.
  static constexpr qint64 maxAttemptLogBytes = 256 * 1024;

 private:
  QString sectionText() const;
  QString attemptLog() const;
  QString serverName() const;
  QString reasons(const QString& log) const;

  ConnectionSettings m_settings;
  QString m_section;
  qint64 m_logStart = 0;
  TlsSessions m_sessions;
};

}  // namespace guias

#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <vector>

namespace guias {

// A SQL Server stand-in on loopback (tds_server.py beside this file), run as a
// child process for the life of the object: the real ODBC driver logs in to it
// and runs the item query against rows the test chooses.
class TdsServer {
 public:
  // Silent: accepts connections and never answers. HoldQuery: logs in, then
  // never answers the item query nor the client's attention to cancel it.
  // SlowRows: sends the rows over and over, one every rowInterval seconds
  // (0: as fast as they go), until the client cancels.
  enum class Mode { Normal, Silent, HoldQuery, CloseMidRows, SlowRows };
  // What the pre-login agrees to. Default: Forced with a certificate, else
  // Offered (with a certificate of the server's own). Offered: the whole
  // session encrypted for a client that asks, the login alone for one that
  // offers, nothing for one that cannot. Forced: the whole session, or a hang-up.
  // LoginOnly: answers "off" even to a client that asks, and encrypts the login
  // alone (a server that breaks the protocol, or one behind a man in the
  // middle). NotSupported: answers "not supported" to everyone.
  enum class Encryption { Default, Offered, Forced, LoginOnly, NotSupported };
  struct Options {
    QString user = QStringLiteral("guias");
    QString password = QStringLiteral("Clave-Secreta-17");
    QStringList columns = {QStringLiteral("ItemCode"), QStringLiteral("ItemName"), QStringLiteral("CodeBars")};
    std::vector<std::vector<QVariant>> rows;  // a null QVariant is SQL NULL
    QString query = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode");
    Mode mode = Mode::Normal;
    int closeAfterRows = 1;   // Mode::CloseMidRows: rows sent whole before the connection drops
    double rowInterval = 10;  // Mode::SlowRows: seconds between rows
    // PEM files: with both, the server demands encryption and presents this certificate.
    QString tlsCertificate, tlsKey;
    Encryption encryption = Encryption::Default;
  };

  // Options for a server that sends one row ("A-1") over and over, every RowInterval seconds.
  static Options slowRows(double rowInterval);

  explicit TdsServer(const Options& options);
  ~TdsServer();
  TdsServer(const TdsServer&) = delete;
  TdsServer& operator=(const TdsServer&) = delete;

  bool started() const { return m_port != 0; }
  quint16 port() const { return m_port; }
  // What the server received, in order, one object per event of a kind:
  // "prelogin" (encryption: 0 off, 1 on, 2 not supported), "tls" (handshake:
  // done or failed; version or reason; scope: login or session), "login" (user,
  // database, app, hostname, server, language, packet_size, tds_version,
  // password_ok, accepted, encrypted; never the password), "batch" (sql,
  // encrypted, descriptor: the transaction it ran in, 0 for none), "rpc",
  // "transaction" (request: begin,
  // commit or rollback; descriptor; begin_new), "attention".
  std::vector<QJsonObject> events(const QString& kind) const;
  std::vector<QJsonObject> logins() const { return events(QStringLiteral("login")); }
  QStringList batches() const;
  // Everything the server process wrote on stdout and stderr.
  QByteArray output();

 private:
  QTemporaryDir m_dir;
  QProcess m_process;
  quint16 m_port = 0;
  QByteArray m_output;
};

}  // namespace guias

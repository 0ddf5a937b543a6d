#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <vector>

// A SQL Server stand-in on loopback (tds_server.py beside this file), run as a
// child process for the life of the object: the real ODBC driver logs in to it
// and runs the item query against rows the test chooses.
class TTdsServer {
public:
  enum class TMode { Normal, Silent, CloseMidRows };
  struct TOptions {
    QString User = QStringLiteral("guias");
    QString Password = QStringLiteral("Clave-Secreta-17");
    QStringList Columns = {QStringLiteral("ItemCode"), QStringLiteral("ItemName"), QStringLiteral("CodeBars")};
    std::vector<std::vector<QVariant>> Rows;  // a null QVariant is SQL NULL
    QString Query = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode");
    TMode Mode = TMode::Normal;
    int CloseAfterRows = 1;  // CloseMidRows: rows sent whole before the connection drops
  };

  explicit TTdsServer(const TOptions& Options);
  ~TTdsServer();
  TTdsServer(const TTdsServer&) = delete;
  TTdsServer& operator=(const TTdsServer&) = delete;

  bool Started() const { return FPort != 0; }
  quint16 Port() const { return FPort; }
  // What the server received, in order, one object per event of a kind:
  // "prelogin" (encryption: 0 off, 1 on, 2 not supported), "login" (user,
  // database, app, hostname, server, language, packet_size, tds_version,
  // password_ok, accepted; never the password), "batch" (sql).
  std::vector<QJsonObject> Events(const QString& Kind) const;
  std::vector<QJsonObject> Logins() const { return Events(QStringLiteral("login")); }
  QStringList Batches() const;
  // Everything the server process wrote on stdout and stderr.
  QByteArray Output();

private:

  QTemporaryDir FDir;
  QProcess FProcess;
  quint16 FPort = 0;
  QByteArray FOutput;
};

#pragma once

#include "erp/connection_settings.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace guias {

class ServerCertificateCheck;

// The connection to the company database (connection): opened once at start,
// kept open until the program ends, never asks for a login.
class Connection {
 public:
  explicit Connection(ConnectionSettings settings, QString name = QStringLiteral("ConexionSAP"));
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects; throws DatabaseError with the client's message (never the password).
  void open();
  bool connected() const;

  const QString& name() const { return m_name; }
  const ConnectionSettings& settings() const { return m_settings; }
  QSqlDatabase database() const;
  // Text from the client with the password blanked out, should a driver ever echo it.
  QString sanitized(const QString& clientText) const;

 private:
  QString settingsFileText() const;

  ConnectionSettings m_settings;
  QString m_name;
  QString m_qtName;                                            // unique per instance: Qt keys connections by name
  std::unique_ptr<ServerCertificateCheck> m_certificateCheck;  // when the settings ask for one
};

}  // namespace guias

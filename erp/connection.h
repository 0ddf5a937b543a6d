#pragma once

#include "erp/connection_settings.h"

#include <QSqlDatabase>
#include <QString>

// The connection to the company database (ConexionSAP): opened once at start,
// kept open until the program ends, never asks for a login.
class TConnection {
public:
  explicit TConnection(TConnectionSettings Settings, QString Name = QStringLiteral("ConexionSAP"));
  ~TConnection();
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  // Connects; throws EDatabaseError with the client's message (never the password).
  void Open();
  bool Connected() const;

  const QString& Name() const { return FName; }
  const TConnectionSettings& Settings() const { return FSettings; }
  QSqlDatabase Database() const;
  // Text from the client with the password blanked out, should a driver ever echo it.
  QString Sanitized(const QString& ClientText) const;

private:
  TConnectionSettings FSettings;
  QString FName;
  QString FQtName;  // unique per instance: Qt keys connections by name
};

/*
 * Opens and closes one named Qt SQL connection built from ConnectionSettings. The constructor
 * registers it under a unique Qt name with either the SQLite or the ODBC driver. open() checks the
 * settings and the SQLite file before connecting, then refuses a session that the certificate
 * check finds unencrypted or that guardSqlite rejects, closing it first. The destructor closes the
 * connection and removes its registration. Client messages pass through sanitized(), so the
 * password is blanked out of them.
 */
#include "erp/connection.h"

#include "erp/database_error.h"
#include "erp/server_certificate_check.h"
#include "erp/sqlite_guard.h"
#include "files/regular_file.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>

namespace guias {

namespace {

QString uniqueQtName(const QString& name) {
  // Shared by every Connection, so two connections named alike still get distinct names, for
  // example guias-ConexionSAP-0 and guias-ConexionSAP-1.
  static QAtomicInt counter;
  return QStringLiteral("guias-%1-%2").arg(name).arg(counter.fetchAndAddRelaxed(1));
}

QString clientMessage(const QSqlError& error) {
  // The server's own message is preferred; the driver's text is used only when the server gave
  // none.
  const QString database = error.databaseText().trimmed();
  return database.isEmpty() ? error.driverText().trimmed() : database;
}

}  // namespace

Connection::Connection(ConnectionSettings settings, QString name)
    : m_settings(std::move(settings)), m_name(std::move(name)), m_qtName(uniqueQtName(m_name)) {
  QSqlDatabase db = QSqlDatabase::addDatabase(
      m_settings.usesSQLite() ? QStringLiteral("QSQLITE") : QStringLiteral("QODBC"), m_qtName);
  if (m_settings.usesSQLite()) {
    // As an absolute path: SQLite reads a name that starts with "file:" as a
    // URI (another file, its parameters), and the file checked and opened
    // must be the one the setting names.
    db.setDatabaseName(QFileInfo(m_settings.file).absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  } else {
    if (ServerCertificateCheck::neededFor(m_settings))
      m_certificateCheck = std::make_unique<ServerCertificateCheck>(m_settings);
    db.setDatabaseName(m_certificateCheck ? m_certificateCheck->connectionString() : m_settings.odbcConnectionString());
    db.setConnectOptions(m_settings.odbcConnectOptions());
  }
}

Connection::~Connection() {
  {
    // Scoped so this handle is gone before removeDatabase, which expects no handle to the
    // connection to be still in use.
    QSqlDatabase db = QSqlDatabase::database(m_qtName, false);
    if (db.isOpen()) db.close();
  }
  QSqlDatabase::removeDatabase(m_qtName);
}

void Connection::open() {
  QSqlDatabase db = database();
  if (db.isOpen()) return;
  // These are checked in this order, and the first problem found is thrown before any connection
  // is tried.
  for (const QString& problem :
       {m_settings.driverProblem(), m_settings.valueProblem(), m_settings.missingTargetProblem()})
    if (!problem.isEmpty()) throw DatabaseError(problem);
  if (!m_settings.usesSQLite())
    if (const QString problem = m_settings.odbcProblem(); !problem.isEmpty()) throw DatabaseError(problem);
  if (m_settings.usesSQLite())
    if (const QString reason = irregularFileReason(m_settings.file); !reason.isEmpty())
      throw DatabaseError(QStringLiteral("The database file %1 (Connection/File in %2) cannot be read: %3")
                              .arg(m_settings.file, settingsFileText(), reason));
  if (m_certificateCheck) m_certificateCheck->prepare();
  // With a certificate check, the check opens the database itself, and its refusal is reported
  // ahead of the driver's error.
  if (!(m_certificateCheck ? m_certificateCheck->open(db) : db.open())) {
    if (m_certificateCheck)
      if (const QString refusal = m_certificateCheck->refusal(); !refusal.isEmpty())
        throw DatabaseError(sanitized(refusal));
    throw DatabaseError(sanitized(clientMessage(db.lastError())));
  }
  if (m_certificateCheck)
    if (const QString clear = m_certificateCheck->unencryptedSession(); !clear.isEmpty()) {
      db.close();
      throw DatabaseError(sanitized(clear));
    }
  if (const QString problem = guardSqlite(db); !problem.isEmpty()) {
    db.close();
    throw DatabaseError(problem);
  }
}

QString Connection::settingsFileText() const {
  return QStringLiteral("the settings file %1")
      .arg(m_settings.path.isEmpty() ? ConnectionSettings::defaultPath() : m_settings.path);
}

bool Connection::connected() const { return database().isOpen(); }

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_qtName, false); }

QString Connection::sanitized(const QString& clientText) const {
  if (m_settings.password.isEmpty()) return clientText;
  // Every occurrence is replaced: with password ab, "login ab failed" becomes "login **** failed".
  return QString(clientText).replace(m_settings.password, QStringLiteral("****"));
}

}  // namespace guias

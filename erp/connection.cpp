#include "erp/connection.h"

#include "erp/database_error.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {

QString UniqueQtName(const QString& Name) {
  static QAtomicInt Counter;
  return QStringLiteral("guias-%1-%2").arg(Name).arg(Counter.fetchAndAddRelaxed(1));
}

QString ClientMessage(const QSqlError& Error) {
  const QString Database = Error.databaseText().trimmed();
  return Database.isEmpty() ? Error.driverText().trimmed() : Database;
}

}  // namespace

TConnection::TConnection(TConnectionSettings Settings, QString Name)
    : FSettings(std::move(Settings)), FName(std::move(Name)), FQtName(UniqueQtName(FName)) {
  QSqlDatabase Db = QSqlDatabase::addDatabase(
      FSettings.UsesSQLite() ? QStringLiteral("QSQLITE") : QStringLiteral("QODBC"), FQtName);
  if (FSettings.UsesSQLite()) {
    Db.setDatabaseName(FSettings.File);
    Db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  } else {
    Db.setDatabaseName(FSettings.OdbcConnectionString());
    Db.setConnectOptions(FSettings.OdbcConnectOptions());
  }
}

TConnection::~TConnection() {
  {
    QSqlDatabase Db = QSqlDatabase::database(FQtName, false);
    if (Db.isOpen()) Db.close();
  }
  QSqlDatabase::removeDatabase(FQtName);
}

void TConnection::Open() {
  QSqlDatabase Db = Database();
  if (Db.isOpen()) return;
  if (FSettings.UsesSQLite() && FSettings.File.isEmpty())
    throw EDatabaseError(QStringLiteral("No database file is set (Connection/File)"));
  if (!FSettings.UsesSQLite())
    if (const QString Problem = FSettings.OdbcProblem(); !Problem.isEmpty()) throw EDatabaseError(Problem);
  if (!Db.open()) throw EDatabaseError(Sanitized(ClientMessage(Db.lastError())));
}

bool TConnection::Connected() const { return Database().isOpen(); }

QSqlDatabase TConnection::Database() const { return QSqlDatabase::database(FQtName, false); }

QString TConnection::Sanitized(const QString& ClientText) const {
  if (FSettings.Password.isEmpty()) return ClientText;
  return QString(ClientText).replace(FSettings.Password, QStringLiteral("****"));
}

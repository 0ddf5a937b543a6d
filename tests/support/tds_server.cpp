#include "tests/support/tds_server.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The script lives beside this file.
QString ScriptPath() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/tds_server.py"); }

QByteArray RowsJson(const TTdsServer::TOptions& Options) {
  QJsonArray Rows;
  for (const auto& Row : Options.Rows) {
    QJsonArray Cells;
    for (const QVariant& Cell : Row) Cells << (Cell.isNull() ? QJsonValue() : QJsonValue(Cell.toString()));
    Rows << Cells;
  }
  const QJsonObject Table{{"columns", QJsonArray::fromStringList(Options.Columns)}, {"rows", Rows}};
  return QJsonDocument(Table).toJson();
}

QString ModeName(TTdsServer::TMode Mode) {
  switch (Mode) {
    case TTdsServer::TMode::Silent: return QStringLiteral("silent");
    case TTdsServer::TMode::CloseMidRows: return QStringLiteral("close-mid-rows");
    case TTdsServer::TMode::Normal: break;
  }
  return QStringLiteral("normal");
}

}  // namespace

TTdsServer::TTdsServer(const TOptions& Options) {
  QFile Rows(FDir.filePath(QStringLiteral("rows.json")));
  if (!Rows.open(QIODevice::WriteOnly)) return;
  Rows.write(RowsJson(Options));
  Rows.close();

  FProcess.setProcessChannelMode(QProcess::SeparateChannels);
  FProcess.start(QStringLiteral("python3"),
                 {ScriptPath(), QStringLiteral("--user"), Options.User, QStringLiteral("--password"), Options.Password,
                  QStringLiteral("--rows"), Rows.fileName(), QStringLiteral("--query"), Options.Query,
                  QStringLiteral("--record"), FDir.filePath(QStringLiteral("record.jsonl")), QStringLiteral("--mode"),
                  ModeName(Options.Mode), QStringLiteral("--close-after-rows"),
                  QString::number(Options.CloseAfterRows)});
  // The server prints its port once it listens.
  while (FProcess.waitForReadyRead(10000)) {
    FOutput += FProcess.readAllStandardOutput();
    if (FOutput.contains('\n')) {
      FPort = static_cast<quint16>(FOutput.left(FOutput.indexOf('\n')).trimmed().toUInt());
      break;
    }
  }
  if (FPort == 0) {
    FProcess.waitForFinished(1000);
    qWarning("tds_server.py did not start: %s", Output().constData());
  }
}

TTdsServer::~TTdsServer() {
  if (FProcess.state() == QProcess::NotRunning) return;
  FProcess.closeWriteChannel();  // the server exits when its stdin closes
  if (!FProcess.waitForFinished(3000)) {
    FProcess.kill();
    FProcess.waitForFinished(3000);
  }
}

std::vector<QJsonObject> TTdsServer::Events(const QString& Kind) const {
  std::vector<QJsonObject> Found;
  QFile Record(FDir.filePath(QStringLiteral("record.jsonl")));
  if (!Record.open(QIODevice::ReadOnly)) return Found;
  while (!Record.atEnd()) {
    const QJsonObject Event = QJsonDocument::fromJson(Record.readLine()).object();
    if (Event.value(QStringLiteral("event")).toString() == Kind) Found.push_back(Event);
  }
  return Found;
}

QStringList TTdsServer::Batches() const {
  QStringList Texts;
  for (const QJsonObject& Batch : Events(QStringLiteral("batch"))) Texts << Batch.value(QStringLiteral("sql")).toString();
  return Texts;
}

QByteArray TTdsServer::Output() {
  FOutput += FProcess.readAllStandardOutput();
  FOutput += FProcess.readAllStandardError();
  return FOutput;
}

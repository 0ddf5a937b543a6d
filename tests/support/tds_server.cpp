/*
 * Writes the chosen columns and rows as JSON into a temporary directory and starts the python
 * script named by GUIAS_TDS_SERVER_SCRIPT, with the options as flags. It then waits for the first
 * line the script prints, the port. events() reads the record.jsonl file passed as --record, one
 * JSON object per line, and batches() reduces it to SQL text. The destructor closes the script's
 * stdin and kills the process if it has not exited within three seconds.
 */
#include "tests/support/tds_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace guias {

namespace {

// The script lives beside this file.
QString scriptPath() { return qEnvironmentVariable("GUIAS_TDS_SERVER_SCRIPT"); }

// Each cell becomes a JSON string or JSON null, so numbers travel as text. The row
// {"A-1","Uno","1"} is sent as ["A-1","Uno","1"], and a null QVariant as null.
QByteArray rowsJson(const TdsServer::Options& options) {
  QJsonArray rows;
  for (const auto& row : options.rows) {
    QJsonArray cells;
    for (const QVariant& cell : row) cells << (cell.isNull() ? QJsonValue() : QJsonValue(cell.toString()));
    rows << cells;
  }
  const QJsonObject table{{"columns", QJsonArray::fromStringList(options.columns)}, {"rows", rows}};
  return QJsonDocument(table).toJson();
}

// Normal falls out of the switch to the "normal" return below, which also covers any other value.
QString modeName(TdsServer::Mode mode) {
  switch (mode) {
    case TdsServer::Mode::Silent:
      return QStringLiteral("silent");
    case TdsServer::Mode::HoldQuery:
      return QStringLiteral("hold-query");
    case TdsServer::Mode::CloseMidRows:
      return QStringLiteral("close-mid-rows");
    case TdsServer::Mode::SlowRows:
      return QStringLiteral("slow-rows");
    case TdsServer::Mode::Normal:
      break;
  }
  return QStringLiteral("normal");
}

// Default maps to an empty name. The constructor then passes no --encryption flag and leaves the
// choice to the script.
QString encryptionName(TdsServer::Encryption encryption) {
  switch (encryption) {
    case TdsServer::Encryption::Offered:
      return QStringLiteral("offered");
    case TdsServer::Encryption::Forced:
      return QStringLiteral("forced");
    case TdsServer::Encryption::LoginOnly:
      return QStringLiteral("login-only");
    case TdsServer::Encryption::NotSupported:
      return QStringLiteral("not-supported");
    case TdsServer::Encryption::Default:
      break;
  }
  return {};
}

}  // namespace

// Only the mode, the interval and one row differ from a default Options; user, password, columns
// and query keep their defaults.
TdsServer::Options TdsServer::slowRows(double rowInterval) {
  Options options;
  options.mode = Mode::SlowRows;
  options.rowInterval = rowInterval;
  options.rows = {{"A-1", QStringLiteral("Uno"), "1"}};
  return options;
}

TdsServer::TdsServer(const Options& options) {
  QFile rows(m_dir.filePath(QStringLiteral("rows.json")));
  // If rows.json cannot be written the script is never started, m_port stays 0 and started()
  // reports false.
  if (!rows.open(QIODevice::WriteOnly)) return;
  rows.write(rowsJson(options));
  rows.close();

  // Keeping stderr apart means a warning on stderr cannot land in front of the port line read from
  // stdout.
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  QStringList arguments = {scriptPath(),
                           QStringLiteral("--user"),
                           options.user,
                           QStringLiteral("--password"),
                           options.password,
                           QStringLiteral("--rows"),
                           rows.fileName(),
                           QStringLiteral("--query"),
                           options.query,
                           QStringLiteral("--record"),
                           m_dir.filePath(QStringLiteral("record.jsonl")),
                           QStringLiteral("--mode"),
                           modeName(options.mode),
                           QStringLiteral("--close-after-rows"),
                           QString::number(options.closeAfterRows),
                           QStringLiteral("--row-interval"),
                           QString::number(options.rowInterval)};
  // The key is passed only when a certificate path is set; an empty tlsCertificate sends neither
  // flag.
  if (!options.tlsCertificate.isEmpty())
    arguments << QStringLiteral("--tls-cert") << options.tlsCertificate << QStringLiteral("--tls-key")
              << options.tlsKey;
  if (const QString encryption = encryptionName(options.encryption); !encryption.isEmpty())
    arguments << QStringLiteral("--encryption") << encryption;
  m_process.start(QStringLiteral("python3"), arguments);
  // The server prints its port once it listens.
  while (m_process.waitForReadyRead(10000)) {
    m_output += m_process.readAllStandardOutput();
    if (m_output.contains('\n')) {
      // A first line that is not a number converts to 0, which is treated below as a failed start.
      m_port = static_cast<quint16>(m_output.left(m_output.indexOf('\n')).trimmed().toUInt());
      break;
    }
  }
  if (m_port == 0) {
    // Waiting briefly lets a script that died early finish writing, so the warning shows its
    // error.
    m_process.waitForFinished(1000);
    qWarning("tds_server.py did not start: %s", output().constData());
  }
}

TdsServer::~TdsServer() {
  // This also covers a script that exited on its own or was never started.
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.closeWriteChannel();  // the server exits when its stdin closes
  // Kill is the fallback when closing stdin does not make the script exit within three seconds.
  if (!m_process.waitForFinished(3000)) {
    m_process.kill();
    m_process.waitForFinished(3000);
  }
}

std::vector<QJsonObject> TdsServer::events(const QString& kind) const {
  std::vector<QJsonObject> found;
  QFile record(m_dir.filePath(QStringLiteral("record.jsonl")));
  // Before the server has recorded anything the file may not exist, and the result is empty.
  if (!record.open(QIODevice::ReadOnly)) return found;
  while (!record.atEnd()) {
    // A line that does not parse becomes an empty object whose event is empty, so it matches no
    // kind.
    const QJsonObject event = QJsonDocument::fromJson(record.readLine()).object();
    if (event.value(QStringLiteral("event")).toString() == kind) found.push_back(event);
  }
  return found;
}

QStringList TdsServer::batches() const {
  QStringList texts;
  for (const QJsonObject& batch : events(QStringLiteral("batch")))
    texts << batch.value(QStringLiteral("sql")).toString();
  return texts;
}

// Appends rather than replaces, so the port line read at start-up stays at the front of what is
// returned.
QByteArray TdsServer::output() {
  m_output += m_process.readAllStandardOutput();
  m_output += m_process.readAllStandardError();
  return m_output;
}

}  // namespace guias

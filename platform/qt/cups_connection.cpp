#include "platform/qt/cups_connection.h"

#include "platform/event_pump.h"

#include <cups/cups.h>
#include <QElapsedTimer>

namespace guias {

namespace {

// How long libcups waits for the scheduler before it asks us whether to go on.
constexpr double pollSeconds = 0.1;
constexpr qint64 pollMs = 100;

QString addressOf(const char* host, int port) {
  const QString name = QString::fromLocal8Bit(host);
  if (name.startsWith(u'/')) return name;
  const QString form = name.contains(u':') ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2");
  return form.arg(name).arg(port);
}

}  // namespace

CupsConnection::CupsConnection(const QString& server, EventPump* pump) : m_pump(pump) {
  // The scheduler libcups finds (CUPS_SERVER, client.conf), or the one given,
  // written as CUPS_SERVER is: host, host:port, [v6 address]:port or a socket path.
  QByteArray host;
  int port = 0;
  if (server.isEmpty()) {
    host = cupsServer();
    port = ippPort();
  } else {
    const QByteArray given = server.toLocal8Bit();
    const qsizetype colon = given.lastIndexOf(':');
    const bool hasPort = !given.startsWith('/') && colon > 0 && !given.endsWith(']');
    host = hasPort ? given.left(colon) : given;
    port = hasPort ? given.mid(colon + 1).toInt() : ippPort();
    if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
  }
  m_address = addressOf(host.constData(), port);
  QElapsedTimer connecting;
  connecting.start();
  m_http = httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, silenceLimitMs, nullptr);
  // A connection that is never taken (a listener whose queue is full) is silence too.
  if (!m_http && connecting.elapsed() >= silenceLimitMs) throw notAnswering();
  if (m_http) httpSetTimeout(m_http, pollSeconds, &CupsConnection::keepWaiting, this);
}

CupsConnection::~CupsConnection() {
  if (m_http) httpClose(m_http);
}

PrintServiceError CupsConnection::notAnswering() const {
  return PrintServiceError(QStringLiteral("The print service at %1 does not answer").arg(m_address));
}

PrintServiceError CupsConnection::jobRefused(const QString& server, EventPump* pump, const QByteArray& queue) {
  // libcups answers a queue that is gone with the text of a stale errno; the
  // user is told that it is gone.
  const QString given = QString::fromUtf8(cupsLastErrorString());
  if (cupsLastError() != IPP_STATUS_ERROR_INTERNAL) return PrintServiceError(given);
  CupsConnection again(server, pump);
  if (!again.connected()) return again.notAnswering();
  const bool known = again.call([&](http_t* http) {
    cups_dest_t* dest = cupsGetNamedDest(http, queue.constData(), nullptr);
    cupsFreeDests(dest ? 1 : 0, dest);
    return dest != nullptr;
  });
  return PrintServiceError(known ? given : QStringLiteral("the print system has no printer of this name"));
}

void CupsConnection::startWaiting() {
  m_silent = false;
  m_clock.start();
  m_silenceStart = m_lastPoll = 0;
}

// Called by libcups each time pollSeconds pass with nothing sent or received.
// Polls that follow one another without a gap are one silence; a gap means
// the scheduler answered in between. The time spent pumping events is no
// part of either.
int CupsConnection::keepWaiting(http_t*, void* data) {
  auto& connection = *static_cast<CupsConnection*>(data);
  // Once given up on, every further wait of the call (libcups retries) ends at once.
  if (connection.m_silent) return 0;
  const qint64 now = connection.m_clock.elapsed();
  if (now - connection.m_lastPoll > 2 * pollMs) connection.m_silenceStart = now - pollMs;
  if (now - connection.m_silenceStart >= silenceLimitMs) {
    connection.m_silent = true;
    return 0;
  }
  if (connection.m_pump) connection.m_pump->processMessages();
  connection.m_lastPoll = connection.m_clock.elapsed();
  return 1;
}

}  // namespace guias

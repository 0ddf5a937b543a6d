#pragma once

#include "platform/print_service.h"

#include <QElapsedTimer>
#include <QString>
#include <utility>

typedef struct _http_s http_t;

namespace guias {

class EventPump;

// One connection to the CUPS scheduler, on which no call waits without end:
// a scheduler that accepts and then says nothing for silenceLimitMs is given
// up on, and the call throws PrintServiceError "The print service at X does
// not answer". While it waits, the event pump, when given, keeps the window painting.
class CupsConnection {
 public:
  static constexpr int silenceLimitMs = 4000;

  // Server: "host:port" or a socket path; empty for the one every CUPS client
  // finds (CUPS_SERVER, client.conf). Connecting itself waits at most the limit.
  // Pump (not owned) turns while a call waits.
  explicit CupsConnection(const QString& server = {}, EventPump* pump = nullptr);
  ~CupsConnection();
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  // False when nothing takes the connection: no scheduler runs there.
  bool connected() const { return m_http != nullptr; }
  // The scheduler's address as the user would write it: host:port, or the socket's path.
  const QString& address() const { return m_address; }

  // Runs Call(http) on the connection and returns what it returns; throws
  // when the scheduler stopped answering on the way. Call must free what it
  // got from libcups before returning.
  template <typename Call>
  auto call(Call&& call) {
    startWaiting();
    auto result = std::forward<Call>(call)(m_http);
    if (m_silent) throw notAnswering();
    return result;
  }

  PrintServiceError notAnswering() const;

  // What the user is told of a job for Queue that the scheduler at Server
  // did not take, from libcups' last error: its text, or, when libcups blames
  // a stale errno, whether the queue is gone (which asks the scheduler again).
  static PrintServiceError jobRefused(const QString& server, EventPump* pump, const QByteArray& queue);

 private:
  static int keepWaiting(http_t* http, void* connection);
  void startWaiting();

  QString m_address;
  EventPump* m_pump;
  http_t* m_http = nullptr;
  QElapsedTimer m_clock;      // since the call started
  qint64 m_silenceStart = 0;  // when the scheduler last sent or took anything
  qint64 m_lastPoll = 0;      // when libcups last went back to waiting after a poll
  bool m_silent = false;
};

}  // namespace guias

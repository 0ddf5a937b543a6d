#include "platform/qt/queue_state.h"

#include "platform/event_pump.h"
#include "platform/qt/cups_connection.h"

#include <cups/cups.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <utility>

namespace guias {

namespace {

// How long a job is watched for, and how often it is looked at.
constexpr qint64 watchMs = 3000;
constexpr unsigned long lookMs = 100;

struct Snapshot {
  ipp_jstate_t jobState = IPP_JSTATE_PENDING;
  QString jobMessage;
  ipp_pstate_t printerState = IPP_PSTATE_IDLE;
  bool accepting = true;
  QString printerMessage;
  QStringList reasons;  // the printer's, "none" left out
  QByteArray deviceUri;
};

QString textOf(ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  return attribute ? QString::fromUtf8(ippGetString(attribute, 0, nullptr)) : QString();
}

int numberOf(ipp_t* response, const char* name, int fallback) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  return attribute ? ippGetInteger(attribute, 0) : fallback;
}

// Asks for Names of the object at Uri (a job's or a printer's); null when the scheduler has nothing to say.
ipp_t* askFor(http_t* http, ipp_op_t operation, const char* uriName, const QByteArray& uri,
              std::initializer_list<const char*> names) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri.constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  const std::vector<const char*> wanted(names);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(wanted.size()),
                nullptr, wanted.data());
  return cupsDoRequest(http, request, "/");
}

Snapshot look(CupsConnection& cups, const QByteArray& queue, int job) {
  Snapshot snapshot;
  cups.call([&](http_t* http) {
    if (ipp_t* answer = askFor(http, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri",
                               "ipp://localhost/jobs/" + QByteArray::number(job), {"job-state", "job-state-message"})) {
      snapshot.jobState = static_cast<ipp_jstate_t>(numberOf(answer, "job-state", IPP_JSTATE_PENDING));
      snapshot.jobMessage = textOf(answer, "job-state-message");
      ippDelete(answer);
    }
    if (ipp_t* answer = askFor(http, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", "ipp://localhost/printers/" + queue,
                               {"printer-state", "printer-state-message", "printer-state-reasons",
                                "printer-is-accepting-jobs", "device-uri"})) {
      snapshot.printerState = static_cast<ipp_pstate_t>(numberOf(answer, "printer-state", IPP_PSTATE_IDLE));
      snapshot.printerMessage = textOf(answer, "printer-state-message");
      snapshot.deviceUri = textOf(answer, "device-uri").toUtf8();
      if (ipp_attribute_t* accepting = ippFindAttribute(answer, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        snapshot.accepting = ippGetBoolean(accepting, 0);
      if (ipp_attribute_t* reasons = ippFindAttribute(answer, "printer-state-reasons", IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(reasons); ++i)
          if (const QString reason = QString::fromUtf8(ippGetString(reasons, i, nullptr)); reason != u"none")
            snapshot.reasons << reason;
      ippDelete(answer);
    }
    return 0;
  });
  return snapshot;
}

bool finished(const Snapshot& snapshot) { return snapshot.jobState >= IPP_JSTATE_STOPPED; }

// A printer that is stopped, takes no jobs or names a reason other than a
// mere report or the scheduler's waiting for the printer to finish keeps the
// job from printing.
bool printerKeepsJob(const Snapshot& snapshot) {
  if (snapshot.printerState == IPP_PSTATE_STOPPED || !snapshot.accepting) return true;
  for (const QString& reason : snapshot.reasons)
    if (!reason.endsWith(u"-report") && reason != u"cups-waiting-for-job-completed") return true;
  return false;
}

QString wordsOf(const QString& message, const QStringList& reasons) {
  QString words = message;
  if (!reasons.isEmpty())
    words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' + reasons.join(u", ") + u')';
  return words;
}

// The host and port of a network printer's device URI (ipp, ipps, http,
// socket); empty for any other device.
std::pair<QByteArray, int> networkAddressOf(const QByteArray& uri) {
  const QUrl url(QString::fromUtf8(uri));
  const QString scheme = url.scheme();
  const QStringList network{QStringLiteral("ipp"), QStringLiteral("ipps"), QStringLiteral("http"),
                            QStringLiteral("https"), QStringLiteral("socket")};
  if (!network.contains(scheme) || url.host().isEmpty()) return {};
  const int defaultPort = scheme == u"socket" ? 9100 : scheme == u"ipps" || scheme == u"https" ? 443 : 631;
  return {url.host().toUtf8(), url.port(defaultPort)};
}

// Whether something takes a connection at Host:Port within limitMs.
bool answers(const QByteArray& host, int port, int limitMs) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0) return false;
  bool taken = false;
  for (addrinfo* address = found; address && !taken; address = address->ai_next) {
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
      taken = true;
    } else if (errno == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      taken =
          ::poll(&wait, 1, limitMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return taken;
}

// A job still printing after the watch, with nothing said against its
// printer: a network printer that takes no connection is gone or unreachable
// (the print service retries quietly for a while before it says so).
QString unreachablePrinter(const Snapshot& snapshot) {
  const auto [host, port] = networkAddressOf(snapshot.deviceUri);
  if (host.isEmpty() || answers(host, port, 2000)) return {};
  QString words = QStringLiteral("the printer at %1:%2 does not answer").arg(QString::fromUtf8(host)).arg(port);
  if (!snapshot.printerMessage.isEmpty())
    words += QStringLiteral(" (the print service says \"%1\")").arg(snapshot.printerMessage);
  return words;
}

}  // namespace

QString stalledJobState(const QString& server, EventPump* pump, const QByteArray& queue, int job) {
  CupsConnection cups(server, pump);
  if (!cups.connected()) return {};
  QElapsedTimer clock;
  clock.start();
  Snapshot snapshot = look(cups, queue, job);
  while (!finished(snapshot) && clock.elapsed() < watchMs) {
    // A printer already stopped or gone is said at once.
    if (snapshot.printerState == IPP_PSTATE_STOPPED || !snapshot.accepting) break;
    if (pump) pump->processMessages();
    QThread::msleep(lookMs);
    snapshot = look(cups, queue, job);
  }
  if (snapshot.jobState == IPP_JSTATE_COMPLETED) return {};
  if (finished(snapshot)) {
    const QString words = wordsOf(snapshot.jobMessage, {});
    return words.isEmpty() ? wordsOf(snapshot.printerMessage, snapshot.reasons) : words;
  }
  if (!printerKeepsJob(snapshot)) return unreachablePrinter(snapshot);
  const QString words = wordsOf(snapshot.printerMessage, snapshot.reasons);
  return words.isEmpty() ? QStringLiteral("(stopped)") : words;
}

}  // namespace guias

/*
 * Opens a loopback TCP socket on a port the kernel picks and listens without ever accepting. The
 * kernel completes handshakes into the backlog, and nothing reads.
 */
#include "tests/support/silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>

namespace guias {

SilentListener::SilentListener() {
  m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves the port at 0, so bind takes any free port, and getsockname reads
  // the chosen one back into the same struct.
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_socket, 64) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
  if (m_socket >= 0) ::close(m_socket);
}

QString SilentListener::address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

}  // namespace guias

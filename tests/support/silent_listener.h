#pragma once

#include <QString>

namespace guias {

// A server on 127.0.0.1 that takes connections and never says a word: the
// kernel completes each connection, nobody reads or answers. Stands for a
// print service that has hung.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return m_port; }
  // "127.0.0.1:<port>", as CUPS_SERVER takes it.
  QString address() const;

 private:
  int m_socket = -1;
  int m_port = 0;
};

}  // namespace guias

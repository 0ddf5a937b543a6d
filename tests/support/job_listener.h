#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace guias {

// A socket bound to 127.0.0.1 on a port the system picks; -1 on failure.
int bindLoopback(int* port);

// When a job's first and last bytes reached its device.
struct JobArrival {
  std::chrono::steady_clock::time_point firstByte, lastByte;
};

// The far end of a socket:// device: accepts one connection per job, reads it
// to the end and keeps what came (also as a file next to the spool).
class JobListener {
 public:
  // SaveAs: a file name with %1 for the job's number.
  explicit JobListener(const QString& saveAs) : m_saveAs(saveAs) {
    m_socket = bindLoopback(&m_port);
    if (m_socket < 0 || ::listen(m_socket, 4) != 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    m_thread = std::thread([this] { run(); });
  }
  ~JobListener() {
    m_stop = true;
    m_thread.join();
    ::close(m_socket);
  }

  int port() const { return m_port; }

  std::vector<QByteArray> jobs() const {
    std::lock_guard lock(m_mutex);
    return m_jobs;
  }

  std::vector<JobArrival> arrivals() const {
    std::lock_guard lock(m_mutex);
    return m_arrivals;
  }

  std::vector<QByteArray> waitFor(size_t count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_jobs.size() >= count; });
    return m_jobs;
  }

 private:
  void run() {
    while (!m_stop) {
      pollfd wait{m_socket, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // A connection that sends nothing (someone checking that the printer answers) is no job.
      const QByteArray data = readToEnd(client);
      if (!data.isEmpty()) keep(data);
      ::close(client);
    }
  }

  QByteArray readToEnd(int client) {
    QByteArray data;
    char buffer[65536];
    while (!m_stop) {
      pollfd wait{client, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) continue;
      const ssize_t read = ::read(client, buffer, sizeof buffer);
      if (read <= 0) break;
      m_current.lastByte = std::chrono::steady_clock::now();
      if (data.isEmpty()) m_current.firstByte = m_current.lastByte;
      data.append(buffer, static_cast<qsizetype>(read));
    }
    return data;
  }

  void keep(const QByteArray& data) {
    std::lock_guard lock(m_mutex);
    QFile file(m_saveAs.arg(m_jobs.size() + 1));
    if (file.open(QIODevice::WriteOnly)) file.write(data);
    m_jobs.push_back(data);
    m_arrivals.push_back(m_current);
    m_arrived.notify_all();
  }

  QString m_saveAs;
  int m_socket = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_arrived;
  std::vector<QByteArray> m_jobs;
  std::vector<JobArrival> m_arrivals;
  JobArrival m_current;  // of the job being read, on the listener's thread
};

}  // namespace guias

#include "platform/qt/termination_cleanup.h"

#include <signal.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace guias {

namespace {

// A fixed table, so that the handler reads nothing that may be moving: a slot
// is claimed, its path written, and only then armed.
enum SlotState : int { Free, Writing, Armed };

struct Slot {
  std::atomic<int> state{Free};
  char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads slot states");

constexpr int slotCount = 16;
Slot registry[slotCount];

// Kill, Ctrl+C, a closed terminal or ssh session, and Ctrl+\.
constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void removeRegisteredFiles(int signal) {
  const int savedErrno = errno;
  for (Slot& slot : registry)
    if (slot.state.load(std::memory_order_acquire) == Armed) ::unlink(slot.path);
  for (Slot& slot : registry)  // folders, once the files in them are gone
    if (slot.state.load(std::memory_order_acquire) == Armed) ::rmdir(slot.path);
  // The default action, once this handler returns: the process ends by this signal.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

void installTerminationCleanup() {
  for (const int signal : stopSignals) {
    struct sigaction current = {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = removeRegisteredFiles;
    sigemptyset(&action.sa_mask);
    for (const int other : stopSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
}

RemovedOnTermination::RemovedOnTermination(const QString& path) {
  const QByteArray native = path.toLocal8Bit();
  if (native.isEmpty() || native.size() >= PATH_MAX) return;
  for (int i = 0; i < slotCount; ++i) {
    int expected = Free;
    if (!registry[i].state.compare_exchange_strong(expected, Writing, std::memory_order_acquire)) continue;
    std::memcpy(registry[i].path, native.constData(), static_cast<size_t>(native.size()) + 1);
    registry[i].state.store(Armed, std::memory_order_release);
    m_slot = i;
    return;
  }
}

void removeOnTermination(const QString& path) {
  static std::vector<std::unique_ptr<RemovedOnTermination>> forGood;
  forGood.push_back(std::make_unique<RemovedOnTermination>(path));
}

RemovedOnTermination::~RemovedOnTermination() {
  if (m_slot >= 0) registry[m_slot].state.store(Free, std::memory_order_release);
}

}  // namespace guias

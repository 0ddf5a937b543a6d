#include "erp/lookup_copies.h"

#include <algorithm>
#include <system_error>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace guias {

namespace {

// Nothing waits for a worker (a search reads what is not sorted yet), while
// the thread that loads the rows, and then answers the user, is waited for:
// where the two share a core (the machine busy with other work), the worker
// gives way. On an idle core it runs as before.
void giveWay() {
#ifdef __linux__
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);  // this thread alone
#endif
}

}  // namespace

LookupCopies::LookupCopies(const RowStore& store) : m_store(store), m_copies(store.fieldCount()) {}

LookupCopies::~LookupCopies() {
  for (std::jthread& worker : m_workers) worker.request_stop();
  for (std::jthread& worker : m_workers) worker.join();
}

void LookupCopies::prepare(const std::vector<int>& columns) {
  if (!m_workers.empty() || columns.empty()) return;
  const std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 2);
  try {
    for (std::size_t i = 0; i < std::min(count, columns.size()); ++i)
      m_workers.emplace_back([this, columns](std::stop_token stop) { build(columns, stop); });
  } catch (const std::system_error&) {
    // No thread to be had: the copies are built when first asked for, as without workers.
  }
}

void LookupCopies::build(const std::vector<int>& columns, std::stop_token stop) {
  giveWay();
  const int rows = m_store.rowCount();
  for (const int column : columns) {
    if (stop.stop_requested()) return;
    const std::shared_ptr<LookupIndex> index = claim(column);
    if (!index) continue;
    try {
      for (int sorted = index->rowsSorted(); sorted < rows; sorted = index->rowsSorted())
        index->extend(std::min(rows, sorted + stretchRows), stop);
      release(column, true);
    } catch (...) {
      // Stopped, or out of memory: the rest is left to whoever asks for the
      // copy (and meets the failure there, if any).
      release(column, false);
    }
  }
}

void LookupCopies::follow(const std::vector<int>& columns) {
  if (!m_workers.empty() || columns.empty()) return;
  std::vector<int> claimed;
  for (const int column : columns)
    if (claim(column)) claimed.push_back(column);
  {
    const std::lock_guard lock(m_mutex);
    m_complete = false;
  }
  try {
    m_workers.emplace_back([this, claimed](std::stop_token stop) { buildFollowing(claimed, stop); });
  } catch (const std::system_error&) {
    for (const int column : claimed) release(column, false);  // built when first asked for
  }
}

void LookupCopies::rowsArrived(int rowCount) {
  {
    const std::lock_guard lock(m_mutex);
    m_rowsArrived = rowCount;
  }
  m_arrived.notify_all();
}

void LookupCopies::rowsComplete(int rowCount) {
  {
    const std::lock_guard lock(m_mutex);
    m_rowsArrived = rowCount;
    m_complete = true;
  }
  m_arrived.notify_all();
}

std::pair<int, bool> LookupCopies::waitForRows(int seen, std::stop_token stop) {
  std::unique_lock lock(m_mutex);
  m_arrived.wait(lock, stop, [&] { return m_complete || m_rowsArrived > seen; });
  if (stop.stop_requested()) return {seen, true};
  return {m_rowsArrived, !m_complete};
}

// A stretch of each unfinished copy in turn, for as long as rows wait for
// them; each copy is ready as soon as it holds the last rows.
void LookupCopies::buildFollowing(const std::vector<int>& columns, std::stop_token stop) {
  giveWay();
  std::vector<std::shared_ptr<LookupIndex>> copies;
  {
    const std::lock_guard lock(m_mutex);
    for (const int column : columns) copies.push_back(m_copies[column].index);
  }
  std::vector<bool> done(columns.size(), false);
  try {
    int least = 0;  // the fewest rows any unfinished copy holds
    while (std::find(done.begin(), done.end(), false) != done.end()) {
      const auto [rows, more] = waitForRows(least, stop);
      if (stop.stop_requested()) break;
      least = rows;
      for (std::size_t i = 0; i < copies.size(); ++i) {
        if (done[i]) continue;
        const int sorted = copies[i]->rowsSorted();
        if (sorted < rows) copies[i]->extend(std::min(rows, sorted + stretchRows), stop);
        const int now = copies[i]->rowsSorted();
        if (!more && now == rows) {
          release(columns[i], true);
          done[i] = true;
        }
        least = std::min(least, now);
      }
    }
  } catch (...) {
    // Stopped, or out of memory: as in build.
  }
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (!done[i]) release(columns[i], false);
}

std::shared_ptr<LookupIndex> LookupCopies::claim(int column) {
  const std::lock_guard lock(m_mutex);
  Copy& copy = m_copies.at(column);
  if (copy.ready || copy.claimed) return nullptr;
  if (!copy.index) copy.index = std::make_shared<LookupIndex>(m_store, column, LookupIndex::Following{});
  copy.claimed = true;
  return copy.index;
}

void LookupCopies::release(int column, bool ready) {
  const std::lock_guard lock(m_mutex);
  Copy& copy = m_copies[column];
  copy.claimed = false;
  copy.ready = ready;
}

const LookupIndex& LookupCopies::of(int column) {
  std::shared_ptr<LookupIndex> index;
  {
    const std::lock_guard lock(m_mutex);
    const Copy& copy = m_copies.at(column);
    if (copy.ready || copy.claimed) return *copy.index;
  }
  index = claim(column);
  if (!index) return of(column);  // a worker came first
  try {
    index->extend(m_store.rowCount());
  } catch (...) {
    release(column, false);
    throw;
  }
  release(column, true);
  return *index;
}

bool LookupCopies::ready(int column) const {
  const std::lock_guard lock(m_mutex);
  return m_copies.at(column).ready;
}

}  // namespace guias

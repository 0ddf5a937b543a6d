#include "erp/lookup_copies.h"

#include <algorithm>
#include <system_error>

namespace guias {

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
  for (const int column : columns) {
    if (stop.stop_requested()) return;
    if (!claim(column)) continue;
    std::unique_ptr<const LookupIndex> index;
    try {
      index = std::make_unique<const LookupIndex>(m_store, column, stop);
    } catch (...) {
      // Stopped, or out of memory: the copy stays missing, and whoever asks
      // for it builds it then (and meets the failure there, if any).
    }
    finish(column, std::move(index));
  }
}

bool LookupCopies::claim(int column) {
  const std::lock_guard lock(m_mutex);
  Copy& copy = m_copies.at(column);
  if (copy.state != State::Missing) return false;
  copy.state = State::Building;
  return true;
}

void LookupCopies::finish(int column, std::unique_ptr<const LookupIndex> index) {
  {
    const std::lock_guard lock(m_mutex);
    Copy& copy = m_copies[column];
    copy.state = index ? State::Ready : State::Missing;
    copy.index = std::move(index);
  }
  m_finished.notify_all();
}

const LookupIndex& LookupCopies::of(int column) {
  {
    std::unique_lock lock(m_mutex);
    Copy& copy = m_copies.at(column);
    m_finished.wait(lock, [&] { return copy.state != State::Building; });
    if (copy.state == State::Ready) return *copy.index;
    copy.state = State::Building;
  }
  std::unique_ptr<const LookupIndex> index;
  try {
    index = std::make_unique<const LookupIndex>(m_store, column);
  } catch (...) {
    finish(column, nullptr);
    throw;
  }
  const LookupIndex& built = *index;
  finish(column, std::move(index));
  return built;
}

bool LookupCopies::ready(int column) const {
  const std::lock_guard lock(m_mutex);
  return m_copies.at(column).state == State::Ready;
}

}  // namespace guias

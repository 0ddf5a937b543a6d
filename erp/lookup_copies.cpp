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
    for (const int column : claimed) finish(column, nullptr);  // built when first asked for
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

// Each stretch of rows goes into every copy in turn; the copies are handed
// over once the last rows are in, in the order asked for.
void LookupCopies::buildFollowing(const std::vector<int>& columns, std::stop_token stop) {
  std::vector<std::unique_ptr<LookupIndex>> copies;
  try {
    for (const int column : columns)
      copies.push_back(std::make_unique<LookupIndex>(m_store, column, stop, LookupIndex::Following{}));
    for (auto [rows, more] = waitForRows(0, stop); !stop.stop_requested(); std::tie(rows, more) = waitForRows(rows, stop)) {
      if (!more) {
        finishFollowing(columns, copies, rows);
        break;
      }
      for (const auto& copy : copies) copy->extend(rows, true);
    }
  } catch (...) {
    // Stopped, or out of memory: as in build.
  }
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (i >= copies.size() || copies[i]) finish(columns[i], nullptr);
}

// The last rows are in and the loading thread's core is free: the rest of
// each copy after the first is done on a helper of its own meanwhile.
void LookupCopies::finishFollowing(const std::vector<int>& columns,
                                   std::vector<std::unique_ptr<LookupIndex>>& copies, int rows) {
  const auto complete = [&](std::size_t i) {
    try {
      copies[i]->extend(rows, false);
      finish(columns[i], std::move(copies[i]));
    } catch (...) {
      // Left to the caller, as a copy not finished.
    }
  };
  std::vector<std::jthread> helpers;
  for (std::size_t i = 1; i < copies.size(); ++i) {
    try {
      helpers.emplace_back([&complete, i] { complete(i); });
    } catch (const std::system_error&) {
      complete(i);
    }
  }
  complete(0);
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

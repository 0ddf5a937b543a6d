#pragma once

#include "erp/lookup_index.h"
#include "erp/row_store.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace guias {

// The lookup copies of a loaded item list, one per searched column, kept for
// as long as the rows: the rows never change once loaded, so neither do the
// copies. A copy is built when first asked for, or ahead of time by worker
// threads (two, one copy each at a time, where the machine has two cores) that
// read the rows while the window goes on. Workers sort a copy a stretch of
// rows at a time, and whoever asks for a copy a worker is on gets it at once:
// its searches read the rows not sorted yet from the store (see LookupIndex),
// so nobody waits for a worker. A copy nobody has begun is built on the
// asking thread. The store must outlive the copies; it is read, never written, by the workers.
class LookupCopies {
 public:
  // Rows a worker sorts at a time: a block of a copy.
  static constexpr int stretchRows = 1 << 16;

  explicit LookupCopies(const RowStore& store);
  // Stops the workers and waits for them: a build under way gives up at its next check.
  ~LookupCopies();
  LookupCopies(const LookupCopies&) = delete;
  LookupCopies& operator=(const LookupCopies&) = delete;

  // Starts the workers on the copies of Columns, in that order, skipping those
  // built or begun already. The workers are started once; later calls do nothing.
  void prepare(const std::vector<int>& columns);
  // While the rows are being loaded: one worker (the loading thread keeps
  // the other core) builds the copies of Columns as the rows arrive, a
  // stretch of each in turn. Call before any other use, then rowsArrived as
  // rows come and rowsComplete after the last; the store must not be read
  // otherwise until then.
  void follow(const std::vector<int>& columns);
  // Rows below RowCount are in the store and will not be written again.
  void rowsArrived(int rowCount);
  void rowsComplete(int rowCount);
  // The copy ordered by Column: at once when a worker is on it (however far
  // it has come), else built here first. Throws what its build throws.
  const LookupIndex& of(int column);
  // Whether the copy holds every row sorted.
  bool ready(int column) const;

 private:
  struct Copy {
    std::shared_ptr<LookupIndex> index;  // made once, then only extended
    bool claimed = false;                // a thread is extending it
    bool ready = false;
  };
  void build(const std::vector<int>& columns, std::stop_token stop);
  void buildFollowing(const std::vector<int>& columns, std::stop_token stop);
  // The rows arrived, once more than Seen have, and whether more will come; {Seen, true} when stopped.
  std::pair<int, bool> waitForRows(int seen, std::stop_token stop);
  // Takes the copy for the caller to extend; null when it is ready or another thread is on it.
  std::shared_ptr<LookupIndex> claim(int column);
  void release(int column, bool ready);

  const RowStore& m_store;
  mutable std::mutex m_mutex;
  std::condition_variable_any m_arrived;
  int m_rowsArrived = 0;   // guarded by m_mutex
  bool m_complete = true;  // no rows to come; guarded by m_mutex
  std::vector<Copy> m_copies;           // by column; guarded by m_mutex
  std::vector<std::jthread> m_workers;  // last: stopped and joined before the rest goes
};

}  // namespace guias

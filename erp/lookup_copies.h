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
// read the rows while the window goes on. Whoever asks for a copy waits only
// for that one: for the rest of its build when a worker is on it, or while
// building it on the asking thread when nobody has begun it. The store must
// outlive the copies; it is read, never written, by the workers.
class LookupCopies {
 public:
  explicit LookupCopies(const RowStore& store);
  // Stops the workers and waits for them: a build under way gives up at its next check.
  ~LookupCopies();
  LookupCopies(const LookupCopies&) = delete;
  LookupCopies& operator=(const LookupCopies&) = delete;

  // Starts the workers on the copies of Columns, in that order, skipping those
  // built or begun already. The workers are started once; later calls do nothing.
  void prepare(const std::vector<int>& columns);
  // While the rows are being loaded: one worker (the loading thread keeps
  // the other core) builds the copies of Columns as the rows arrive, so that
  // they are ready as soon as the last rows are in. Call before any other
  // use, then rowsArrived as rows come and rowsComplete after the last; the
  // store must not be read otherwise until then.
  void follow(const std::vector<int>& columns);
  // Rows below RowCount are in the store and will not be written again.
  void rowsArrived(int rowCount);
  void rowsComplete(int rowCount);
  // The copy ordered by Column, built or waited for as above. Throws what its build throws.
  const LookupIndex& of(int column);
  bool ready(int column) const;

 private:
  enum class State { Missing, Building, Ready };
  struct Copy {
    State state = State::Missing;
    std::unique_ptr<const LookupIndex> index;
  };
  void build(const std::vector<int>& columns, std::stop_token stop);
  void buildFollowing(const std::vector<int>& columns, std::stop_token stop);
  void finishFollowing(const std::vector<int>& columns, std::vector<std::unique_ptr<LookupIndex>>& copies, int rows);
  // The rows arrived, once more than Seen have, and whether more will come; {Seen, true} when stopped.
  std::pair<int, bool> waitForRows(int seen, std::stop_token stop);
  // Takes a missing copy for the caller to build; false when it is built or being built.
  bool claim(int column);
  void finish(int column, std::unique_ptr<const LookupIndex> index);

  const RowStore& m_store;
  mutable std::mutex m_mutex;
  std::condition_variable m_finished;
  std::condition_variable_any m_arrived;
  int m_rowsArrived = 0;   // guarded by m_mutex
  bool m_complete = true;  // no rows to come; guarded by m_mutex
  std::vector<Copy> m_copies;           // by column
  std::vector<std::jthread> m_workers;  // last: stopped and joined before the rest goes
};

}  // namespace guias

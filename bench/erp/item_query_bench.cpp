// The item dataset at a million items: load from SQLite, the first search in
// a mode (ordering the lookup copy), a following keystroke, resident memory.
// The load is compared with the sqlite3 shell running the same SELECT, the
// searches with the same column in exact code-unit order.
#include "erp/connection.h"
#include "erp/item_query.h"
#include "erp/lookup_index.h"
#include "erp/row_store.h"

#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

using namespace guias;

namespace {

constexpr int items = 1000000;
const QString statement = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode");

QString millionItemFile() {
  const QString file = QStringLiteral("/tmp/guias-bench-1m.sqlite");
  if (!QFile::exists(file))
    QProcess::execute(QStringLiteral("python3"), {QStringLiteral(GUIAS_SOURCE_DIR "/scripts/make_demo_db.py"), file,
                                                  QStringLiteral("--rows"), QString::number(items)});
  return file;
}

ConnectionSettings sqliteSettings() { return ConnectionSettings::sqLiteFile(millionItemFile()); }

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Seconds of all the children reaped so far, user and system.
double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall-clock and CPU seconds of the sqlite3 shell running the statement into /dev/null.
std::pair<double, double> sqliteShellSeconds() {
  const double cpuBefore = childrenCpuSeconds();
  QElapsedTimer timer;
  timer.start();
  QProcess shell;
  shell.setStandardOutputFile(QProcess::nullDevice());
  shell.start(QStringLiteral("sqlite3"), {millionItemFile(), statement});
  shell.waitForFinished(-1);
  return {timer.nsecsElapsed() / 1e9, childrenCpuSeconds() - cpuBefore};
}

double loadAverage() {
  std::ifstream file("/proc/loadavg");
  double load = 0;
  file >> load;
  return load;
}

// One loaded dataset shared by the search benchmarks.
struct Loaded {
  Connection connection{sqliteSettings()};
  ItemQuery query{connection, statement};
  Loaded() { query.open(); }
};
Loaded& loaded() {
  static Loaded instance;
  return instance;
}

// Wall-clock and CPU seconds of one call of Work.
template <typename Work>
std::pair<double, double> timed(Work work) {
  QElapsedTimer timer;
  timer.start();
  const std::clock_t cpu = std::clock();
  work();
  return {timer.nsecsElapsed() / 1e9, double(std::clock() - cpu) / CLOCKS_PER_SEC};
}

// Each run beside a run of the shell, so both meet the same load; the
// counters give the worst ratios of the runs, wall clock and CPU.
void bm_LoadMillionItems(benchmark::State& state) {
  double worstWall = 0, worstCpu = 0, megabytes = 0, shellWall = 0, shellCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto [peerWall, peerCpu] = sqliteShellSeconds();
    state.ResumeTiming();
    const auto [wall, cpu] = timed([&] {
      Connection connection(sqliteSettings());
      ItemQuery query(connection, statement);
      query.open();
      megabytes = query.store().memoryBytes() / 1048576.0;
      benchmark::DoNotOptimize(query.recordCount());
    });
    worstWall = std::max(worstWall, wall / peerWall);
    worstCpu = std::max(worstCpu, cpu / peerCpu);
    shellWall += peerWall;
    shellCpu += peerCpu;
  }
  state.counters["shell_wall_s"] = shellWall / double(state.iterations());
  state.counters["shell_cpu_s"] = shellCpu / double(state.iterations());
  state.counters["worst_ratio_wall"] = worstWall;
  state.counters["worst_ratio_cpu"] = worstCpu;
  state.counters["store_MB"] = megabytes;
  state.counters["load_avg"] = loadAverage();
}
BENCHMARK(bm_LoadMillionItems)->Unit(benchmark::kMillisecond)->Iterations(3);

double threadCpuSeconds() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return time.tv_sec + time.tv_nsec / 1e9;
}

// What ordering the three search columns' copies while the rows arrive (one
// worker, as the window does) costs the loading thread: the load alone and
// the load with the copies following it, in turn, the loading thread's CPU
// and the wall clock until open returns; then how long until all three
// copies are ready. Counters are means over the iterations.
void bm_LoadWithCopiesFollowing(benchmark::State& state) {
  double aloneCpu = 0, aloneWall = 0, followedCpu = 0, followedWall = 0, readyAfter = 0;
  bool followFirst = false;
  for (auto _ : state) {
    followFirst = !followFirst;  // each first in turn: the first load of a pair meets fresh memory
    for (const bool follow : {followFirst, !followFirst}) {
      Connection connection(sqliteSettings());
      ItemQuery query(connection, statement);
      if (follow)
        query.setLookupColumns({QStringLiteral("codebars"), QStringLiteral("itemcode"), QStringLiteral("itemname")});
      QElapsedTimer timer;
      timer.start();
      const double cpu = threadCpuSeconds();
      query.open();
      (follow ? followedCpu : aloneCpu) += threadCpuSeconds() - cpu;
      (follow ? followedWall : aloneWall) += timer.nsecsElapsed() / 1e9;
      if (!follow) continue;
      const double opened = timer.nsecsElapsed() / 1e9;
      for (const char* column : {"codebars", "itemcode", "itemname"})
        while (!query.lookupReady(QString::fromLatin1(column))) QThread::msleep(1);
      readyAfter += timer.nsecsElapsed() / 1e9 - opened;
    }
  }
  const double n = double(state.iterations());
  state.counters["alone_cpu_s"] = aloneCpu / n;
  state.counters["alone_wall_s"] = aloneWall / n;
  state.counters["followed_cpu_s"] = followedCpu / n;
  state.counters["followed_wall_s"] = followedWall / n;
  state.counters["ready_after_open_s"] = readyAfter / n;
  state.counters["load_avg"] = loadAverage();
}
BENCHMARK(bm_LoadWithCopiesFollowing)->Unit(benchmark::kMillisecond)->Iterations(4);

// The peer of the two search benchmarks: the same column ordered by its exact
// code units, as the lookup copy was ordered before it compared like the
// company database (no folded keys: sixteen code units packed into integers,
// ties on the whole text, then on the query order), and a prefix search in it.
class ExactOrder {
 public:
  ExactOrder(const RowStore& store, int column) : m_store(store), m_column(column) {
    struct Key {
      std::array<std::uint64_t, 4> prefix{};
      std::uint32_t row = 0;
    };
    std::vector<Key> keys;
    keys.reserve(store.rowCount());
    for (int row = 0; row < store.rowCount(); ++row) {
      if (store.isNull(row, column)) continue;
      Key key;
      key.row = row;
      const QStringView text = store.text(row, column);
      for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), 16); ++i)
        key.prefix[i / 4] |= std::uint64_t(text[i].unicode()) << (48 - 16 * (i % 4));
      keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const int order = text(a.row).compare(text(b.row));
      return order != 0 ? order < 0 : a.row < b.row;
    });
    for (const Key& key : keys) m_order.push_back(key.row);
  }
  bool findFirst(const QString& prefix) const {
    const auto found = std::lower_bound(m_order.begin(), m_order.end(), prefix,
                                        [&](std::uint32_t row, const QString& p) { return text(row).compare(p) < 0; });
    return found != m_order.end() && text(*found).startsWith(prefix);
  }

 private:
  QStringView text(std::uint32_t row) const { return m_store.text(static_cast<int>(row), m_column); }
  const RowStore& m_store;
  int m_column;
  std::vector<std::uint32_t> m_order;
};

void bm_FirstSearchInAMode(benchmark::State& state) {
  ItemQuery& q = loaded().query;
  double wall = 0, cpu = 0, peerWall = 0, peerCpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The peer, in turn with each measured search, so both meet the same load.
    const auto [peerW, peerC] = timed([&] {
      const ExactOrder peer(q.store(), q.findField(QStringLiteral("ItemName")));
      benchmark::DoNotOptimize(peer.findFirst(QStringLiteral("Tor")));
    });
    peerWall += peerW;
    peerCpu += peerC;
    state.ResumeTiming();
    // What Locate does when the column's copy is not ready: build it, then search it.
    const auto [w, c] = timed([&] {
      const LookupIndex copy(q.store(), q.findField(QStringLiteral("ItemName")));
      benchmark::DoNotOptimize(copy.findFirst(LookupIndex::keyOf(QStringLiteral("Tor")), true));
    });
    wall += w;
    cpu += c;
  }
  state.counters["exact_order_cpu_s"] = peerCpu / double(state.iterations());
  state.counters["ratio_wall"] = wall / peerWall;
  state.counters["ratio_cpu"] = cpu / peerCpu;
}
BENCHMARK(bm_FirstSearchInAMode)->Unit(benchmark::kMillisecond)->Iterations(3);

const QStringList keystrokes = {"84", "849", "8491", "84912", "A", "XYZ", "8400000000058"};

void bm_FollowingKeystroke(benchmark::State& state) {
  ItemQuery& q = loaded().query;
  q.locate(QStringLiteral("codebars"), QStringLiteral("8"), LocateOption::PartialKey);
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        q.locate(QStringLiteral("codebars"), keystrokes[i++ % keystrokes.size()], LocateOption::PartialKey));
}
BENCHMARK(bm_FollowingKeystroke)->Unit(benchmark::kMicrosecond);

// The peer of bm_FollowingKeystroke: the same prefixes in the exact order.
void bm_FollowingKeystrokeExactOrder(benchmark::State& state) {
  ItemQuery& q = loaded().query;
  const ExactOrder peer(q.store(), q.findField(QStringLiteral("CodeBars")));
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(peer.findFirst(keystrokes[i++ % keystrokes.size()]));
}
BENCHMARK(bm_FollowingKeystrokeExactOrder)->Unit(benchmark::kMicrosecond);

// A key typed before a mode's copy has sorted any row: the search reads every
// row from the store (the worst a search waits while the copies are sorted),
// beside a search in the finished copy. Argument: the column (0 code, 1
// description, 2 barcode), with a first key typed in that mode.
void bm_SearchBeforeAnyRowIsSorted(benchmark::State& state) {
  const int column = static_cast<int>(state.range(0));
  const QString key = LookupIndex::keyOf(QStringList{"A", "t", "8"}[column]);
  const RowStore& store = loaded().query.store();
  const LookupIndex unsorted(store, column, LookupIndex::Following{});
  for (auto _ : state) benchmark::DoNotOptimize(unsorted.findFirst(key, true));
  const LookupIndex sorted(store, column);
  if (sorted.findFirst(key, true) != unsorted.findFirst(key, true)) state.SkipWithError("the answers differ");
}
BENCHMARK(bm_SearchBeforeAnyRowIsSorted)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Ordering one column's copy whole, in the blocks the workers sort (CPU).
void bm_SortCopy(benchmark::State& state) {
  const int column = static_cast<int>(state.range(0));
  const RowStore& store = loaded().query.store();
  for (auto _ : state) {
    LookupIndex copy(store, column, LookupIndex::Following{});
    for (int end = 0; end < store.rowCount();) copy.extend(end = std::min(store.rowCount(), end + (1 << 16)));
    benchmark::DoNotOptimize(copy.rowsSorted());
  }
}
BENCHMARK(bm_SortCopy)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void bm_ResidentMemoryAfterLoad(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(loaded().query.recordCount());
  state.counters["resident_MB"] = residentMegabytes();
}
BENCHMARK(bm_ResidentMemoryAfterLoad)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

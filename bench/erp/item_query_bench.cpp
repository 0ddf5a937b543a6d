// The item dataset at a million items: load from SQLite, the first search in
// a mode (ordering the lookup copy), a following keystroke, resident memory.
// The load is compared with the sqlite3 shell running the same SELECT.
#include "erp/connection.h"
#include "erp/item_query.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <fstream>
#include <memory>
#include <string>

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

double sqliteShellSeconds() {
  QElapsedTimer timer;
  timer.start();
  QProcess shell;
  shell.setStandardOutputFile(QProcess::nullDevice());
  shell.start(QStringLiteral("sqlite3"), {millionItemFile(), statement});
  shell.waitForFinished(-1);
  return timer.nsecsElapsed() / 1e9;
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

void bm_LoadMillionItems(benchmark::State& state) {
  const double baseline = sqliteShellSeconds();
  double seconds = 0;
  double megabytes = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    Connection connection(sqliteSettings());
    ItemQuery query(connection, statement);
    query.open();
    seconds = timer.nsecsElapsed() / 1e9;
    megabytes = query.store().memoryBytes() / 1048576.0;
    benchmark::DoNotOptimize(query.recordCount());
  }
  state.counters["sqlite3_shell_s"] = baseline;
  state.counters["ratio_to_shell"] = seconds / baseline;
  state.counters["store_MB"] = megabytes;
}
BENCHMARK(bm_LoadMillionItems)->Unit(benchmark::kMillisecond)->Iterations(2);

void bm_FirstSearchInAMode(benchmark::State& state) {
  ItemQuery& q = loaded().query;
  for (auto _ : state) {
    state.PauseTiming();
    q.restrictToItemCode(QStringLiteral("A000001"));  // discards the lookup copy
    q.clearRestriction();
    state.ResumeTiming();
    benchmark::DoNotOptimize(q.locate(QStringLiteral("itemname"), QStringLiteral("Tor"), LocateOption::PartialKey));
  }
}
BENCHMARK(bm_FirstSearchInAMode)->Unit(benchmark::kMillisecond)->Iterations(3);

void bm_FollowingKeystroke(benchmark::State& state) {
  ItemQuery& q = loaded().query;
  q.locate(QStringLiteral("codebars"), QStringLiteral("8"), LocateOption::PartialKey);
  const QStringList prefixes = {"84", "849", "8491", "84912", "A", "XYZ", "8400000000058"};
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        q.locate(QStringLiteral("codebars"), prefixes[i++ % prefixes.size()], LocateOption::PartialKey));
}
BENCHMARK(bm_FollowingKeystroke)->Unit(benchmark::kMicrosecond);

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

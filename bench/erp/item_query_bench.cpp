// The item dataset at a million items: load from SQLite, the first search in
// a mode (ordering the lookup copy), a following keystroke, resident memory.
// The load is compared with the sqlite3 shell running the same SELECT.
#include "erp/connection.h"
#include "erp/item_query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int Items = 1000000;
const QString Statement = QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode");

QString MillionItemFile() {
  const QString File = QStringLiteral("/tmp/guias-bench-1m.sqlite");
  if (!QFile::exists(File))
    QProcess::execute(QStringLiteral("python3"), {QStringLiteral(GUIAS_SOURCE_DIR "/scripts/make_demo_db.py"), File,
                                                  QStringLiteral("--rows"), QString::number(Items)});
  return File;
}

TConnectionSettings SqliteSettings() { return TConnectionSettings::SQLiteFile(MillionItemFile()); }

double ResidentMegabytes() {
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("VmRSS:", 0) == 0) return std::stod(Line.substr(6)) / 1024.0;
  return 0;
}

double SqliteShellSeconds() {
  QElapsedTimer Timer;
  Timer.start();
  QProcess Shell;
  Shell.setStandardOutputFile(QProcess::nullDevice());
  Shell.start(QStringLiteral("sqlite3"), {MillionItemFile(), Statement});
  Shell.waitForFinished(-1);
  return Timer.nsecsElapsed() / 1e9;
}

// One loaded dataset shared by the search benchmarks.
struct TLoaded {
  TConnection Connection{SqliteSettings()};
  TItemQuery Query{Connection, Statement};
  TLoaded() { Query.Open(); }
};
TLoaded& Loaded() {
  static TLoaded Instance;
  return Instance;
}

void BM_LoadMillionItems(benchmark::State& State) {
  const double Baseline = SqliteShellSeconds();
  double Seconds = 0;
  double Megabytes = 0;
  for (auto _ : State) {
    QElapsedTimer Timer;
    Timer.start();
    TConnection Connection(SqliteSettings());
    TItemQuery Query(Connection, Statement);
    Query.Open();
    Seconds = Timer.nsecsElapsed() / 1e9;
    Megabytes = Query.Store().MemoryBytes() / 1048576.0;
    benchmark::DoNotOptimize(Query.RecordCount());
  }
  State.counters["sqlite3_shell_s"] = Baseline;
  State.counters["ratio_to_shell"] = Seconds / Baseline;
  State.counters["store_MB"] = Megabytes;
}
BENCHMARK(BM_LoadMillionItems)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FirstSearchInAMode(benchmark::State& State) {
  TItemQuery& Q = Loaded().Query;
  for (auto _ : State) {
    State.PauseTiming();
    Q.RestrictToItemCode(QStringLiteral("A000001"));  // discards the lookup copy
    Q.ClearRestriction();
    State.ResumeTiming();
    benchmark::DoNotOptimize(Q.Locate(QStringLiteral("itemname"), QStringLiteral("Tor"), loPartialKey));
  }
}
BENCHMARK(BM_FirstSearchInAMode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FollowingKeystroke(benchmark::State& State) {
  TItemQuery& Q = Loaded().Query;
  Q.Locate(QStringLiteral("codebars"), QStringLiteral("8"), loPartialKey);
  const QStringList Prefixes = {"84", "849", "8491", "84912", "A", "XYZ", "8400000000058"};
  int I = 0;
  for (auto _ : State)
    benchmark::DoNotOptimize(Q.Locate(QStringLiteral("codebars"), Prefixes[I++ % Prefixes.size()], loPartialKey));
}
BENCHMARK(BM_FollowingKeystroke)->Unit(benchmark::kMicrosecond);

void BM_ResidentMemoryAfterLoad(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(Loaded().Query.RecordCount());
  State.counters["resident_MB"] = ResidentMegabytes();
}
BENCHMARK(BM_ResidentMemoryAfterLoad)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

// The label fill over 10,000 unrestricted item rows of a SQLite company
// database: pages per second, and heap bytes held per prepared page.
#include "erp/connection.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_dataset.h"
#include "labels/fill/engine.h"
#include "labels/template/label_template.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <stdexcept>

namespace {

constexpr int Rows = 10000;

void WriteItems(const QString& Path) {
  const QString Name = QStringLiteral("bench-items");
  {
    QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
    Db.setDatabaseName(Path);
    if (!Db.open()) throw std::runtime_error("cannot create the bench database");
    QSqlQuery Q(Db);
    Q.exec(QStringLiteral("CREATE TABLE OITM (ItemCode NVARCHAR(50), ItemName NVARCHAR(100), CodeBars NVARCHAR(16))"));
    Db.transaction();
    Q.prepare(QStringLiteral("INSERT INTO OITM VALUES (?, ?, ?)"));
    for (int I = 0; I < Rows; ++I) {
      Q.bindValue(0, QStringLiteral("A%1").arg(I, 6, 10, QLatin1Char('0')));
      Q.bindValue(1, QStringLiteral("Tornillo hexagonal acero M%1 x %2 mm").arg(I % 24 + 3).arg(I % 90 + 10));
      Q.bindValue(2, QStringLiteral("84%1").arg(I, 11, 10, QLatin1Char('0')));
      Q.exec();
    }
    Db.commit();
  }
  QSqlDatabase::removeDatabase(Name);
}

// The label as the window holds it, over the bench database.
struct TBenchLabel {
  TBenchLabel() : Connection(TConnectionSettings::SQLiteFile(Write(Dir))), QueryGuias(Connection, Statement()), EnlaceSAP(&QueryGuias) {
    QueryGuias.Open();
    NameAsLabelDataSet(frxDBDataset1);
    frxDBDataset1.DataSource = &EnlaceSAP;
    Report = CreateLabelReport();
    InstallEngine(*Report);
  }

  static QString Write(const QTemporaryDir& Dir) {
    const QString Path = Dir.filePath(QStringLiteral("company.sqlite"));
    WriteItems(Path);
    return Path;
  }
  static QString Statement() { return QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode"); }

  QTemporaryDir Dir;
  TConnection Connection;
  TItemQuery QueryGuias;
  TDataSource EnlaceSAP;
  TfrxDBDataset frxDBDataset1;
  std::unique_ptr<TfrxReport> Report;
};

TBenchLabel& Label() {
  static TBenchLabel Instance;
  return Instance;
}

void BM_Fill(benchmark::State& State) {
  TfrxReport& Report = *Label().Report;
  for (auto _ : State) {
    if (!Report.PrepareReport(true)) State.SkipWithError("the fill reported errors");
  }
  const int Pages = Report.PreviewPages().GetCount();
  if (Pages != Rows) State.SkipWithError("one page per row expected");

  // Heap held by the prepared pages: measured from an empty store.
  Report.PreviewPages().Clear();
  malloc_trim(0);
  const std::size_t Before = mallinfo2().uordblks;
  Report.PrepareReport(true);
  const std::size_t After = mallinfo2().uordblks;
  State.counters["pages/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
  State.counters["bytes/page"] = static_cast<double>(After - Before) / Pages;
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

// What printing pays per page on top: a fresh copy out of the store.
void BM_GetPage(benchmark::State& State) {
  TfrxReport& Report = *Label().Report;
  if (Report.PreviewPages().GetCount() != Rows) Report.PrepareReport(true);
  TfrxPreviewPages& Pages = Report.PreviewPages();
  int Index = 0;
  for (auto _ : State) {
    Pages.ClearPageCache();
    benchmark::DoNotOptimize(Pages.GetPage(Index));
    Index = (Index + 1) % Rows;
  }
}
BENCHMARK(BM_GetPage);

}  // namespace

BENCHMARK_MAIN();

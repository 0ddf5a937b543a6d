// The label fill over 10,000 unrestricted item rows of a SQLite company
// database: pages per second, and heap bytes held per prepared page.
#include "erp/connection.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_data_set.h"
#include "labels/fill/engine.h"
#include "labels/template/label_template.h"
#include "labels/template/variables.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <stdexcept>

using namespace guias;

namespace {

constexpr int rows = 10000;

// Creates the table and inserts every row inside one transaction, through a named connection
// opened in its own block; the block ends the QSqlDatabase handle before removeDatabase runs. For
// i = 7 the row is A000007, a name ending in M10 x 17 mm, and the 13-character code 8400000000007.
void writeItems(const QString& path) {
  const QString name = QStringLiteral("bench-items");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (!db.open()) throw std::runtime_error("cannot create the bench database");
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE OITM (ItemCode NVARCHAR(50), ItemName NVARCHAR(100), CodeBars NVARCHAR(16))"));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO OITM VALUES (?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
      q.bindValue(0, QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')));
      q.bindValue(1, QStringLiteral("Tornillo hexagonal acero M%1 x %2 mm").arg(i % 24 + 3).arg(i % 90 + 10));
      q.bindValue(2, QStringLiteral("84%1").arg(i, 11, 10, QLatin1Char('0')));
      q.exec();
    }
    db.commit();
  }
  QSqlDatabase::removeDatabase(name);
}

// The label as the window holds it, over the bench database.
struct BenchLabel {
  // The members are built in declaration order. The dir member comes before connection, so
  // write(dir) receives a constructed temporary folder and fills it with the database before the
  // connection is made.
  BenchLabel()
      : connection(ConnectionSettings::sqLiteFile(write(dir))),
        itemQuery(connection, statement()),
        itemSource(&itemQuery) {
    itemQuery.open();
    // The item query is opened first. After that, the dataset is named and pointed at the item
    // source, and only then is the report created and given its engine.
    nameAsLabelDataSet(labelDataset);
    labelDataset.dataSource = &itemSource;
    report = createLabelReport();
    installEngine(*report, variables);
  }

  static QString write(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("company.sqlite"));
    writeItems(path);
    return path;
  }
  static QString statement() {
    // ORDER BY ItemCode fixes the order of the rows, so each refill yields the same pages in the
    // same order.
    return QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode");
  }

  QTemporaryDir dir;
  Connection connection;
  ItemQuery itemQuery;
  DataSource itemSource;
  DbDataSet labelDataset;
  const Variables variables;
  std::unique_ptr<Report> report;
};

// This is a function-local static, built on first call and shared by both benchmarks. The
// 10,000-row database is therefore written only once per run, and bm_GetPage can reuse the pages
// the fill left.
BenchLabel& label() {
  static BenchLabel instance;
  return instance;
}

void bm_Fill(benchmark::State& state) {
  Report& report = *label().report;
  for (auto _ : state) {
    // Each iteration refills all 10,000 pages into the report's store.
    if (!report.prepareReport(true)) state.SkipWithError("the fill reported errors");
  }
  const int pages = report.previewPages().getCount();
  if (pages != rows) state.SkipWithError("one page per row expected");

  // Heap held by the prepared pages: measured from an empty store.
  report.previewPages().clear();
  malloc_trim(0);
  const std::size_t before = mallinfo2().uordblks;
  report.prepareReport(true);
  const std::size_t after = mallinfo2().uordblks;
  // kIsIterationInvariantRate multiplies rows by the iteration count and divides by the elapsed
  // time, which gives pages per second.
  state.counters["pages/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/page"] = static_cast<double>(after - before) / pages;
}
BENCHMARK(bm_Fill)->Unit(benchmark::kMillisecond);

// What printing pays per page on top: a fresh copy out of the store.
void bm_GetPage(benchmark::State& state) {
  Report& report = *label().report;
  // The store is refilled only when it does not hold one page per row, for example when this
  // benchmark is run alone through a filter.
  if (report.previewPages().getCount() != rows) report.prepareReport(true);
  PreviewPages& pages = report.previewPages();
  int index = 0;
  for (auto _ : state) {
    // The cache is cleared first, so each getPage builds a fresh copy instead of returning a
    // cached one. The index wraps, so page 9999 is followed by page 0.
    pages.clearPageCache();
    benchmark::DoNotOptimize(pages.getPage(index));
    index = (index + 1) % rows;
  }
}
BENCHMARK(bm_GetPage);

}  // namespace

BENCHMARK_MAIN();

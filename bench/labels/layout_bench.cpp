// The example label layouts (examples/*.glabels), each filled from one item
// row and its page drawn into a 203 dpi image, beside the built-in label's
// page drawn the same way, and beside gLabels' own batch command making 50 of
// the same labels as a PDF turned into 203 dpi PNGs by pdftoppm (its time
// per label, start-up included).
#include "cpu_time.h"
#include "erp/connection.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_data_set.h"
#include "labels/fill/engine.h"
#include "labels/layout/layout_document.h"
#include "labels/render/page_draw.h"
#include "labels/render/text_drawer.h"
#include "labels/template/label_template.h"
#include "labels/template/page.h"
#include "labels/template/variables.h"
#include "platform/qt/qt_canvas.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <stdexcept>

using namespace guias;
using guias::bench::childrenCpuMs;
using guias::bench::threadCpuMs;

namespace {

// The indices 0 to 2 of this array are the values that DenseRange(0, 2) passes as state.range(0)
// to examplePath.
const char* const examples[] = {"shelf_60x40", "bin_50x25", "carton_100x50"};
// This is both the number of CSV rows given to the batch tool and the divisor of its CPU time.
constexpr int peerLabels = 50;

// One item row in a SQLite company database, read as the window reads it.
struct OneItem {
  // The dir member is declared before connection, so write(dir) runs against a constructed
  // temporary folder.
  OneItem()
      : connection(ConnectionSettings::sqLiteFile(write(dir))),
        itemQuery(connection, statement()),
        itemSource(&itemQuery) {
    itemQuery.open();
    nameAsLabelDataSet(labelDataset);
    labelDataset.dataSource = &itemSource;
  }
  static QString write(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("company.sqlite"));
    {
      // The named connection lives only inside this block, so its handle is gone before
      // removeDatabase is called.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-item"));
      db.setDatabaseName(path);
      if (!db.open()) throw std::runtime_error("cannot create the bench database");
      QSqlQuery q(db);
      q.exec(
          QStringLiteral("CREATE TABLE OITM (ItemCode NVARCHAR(50), ItemName NVARCHAR(100), CodeBars NVARCHAR(16))"));
      q.exec(QStringLiteral("INSERT INTO OITM VALUES ('A-1001', 'TORNILLO HEXAGONAL M8 x 40', '4006381333931')"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-item"));
    return path;
  }
  static QString statement() { return QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM"); }

  QTemporaryDir dir;
  Connection connection;
  ItemQuery itemQuery;
  DataSource itemSource;
  DbDataSet labelDataset;
};

OneItem& item() {
  static OneItem instance;
  return instance;
}

// GUIAS_SOURCE_DIR comes from the build. Index 1 gives <source>/examples/bin_50x25.glabels.
QString examplePath(int index) {
  return QStringLiteral(GUIAS_SOURCE_DIR "/examples/%1.glabels").arg(QLatin1String(examples[index]));
}

// Draws the filled page of Report into a paper-sized 203 dpi image, again and again.
void drawPages(benchmark::State& state, Report& report) {
  // Builds the one-row database and its named label dataset on first use, before the fill runs.
  item();
  const Variables variables;
  installEngine(report, variables);
  // One row must fill exactly one page; any other count skips the benchmark.
  if (!report.prepareReport(true) || report.previewPages().getCount() != 1) {
    state.SkipWithError("the fill failed");
    return;
  }
  const ReportPage& page = *report.reportPages().at(0);
  const int dpi = 203;
  // The paper size is treated as millimetres. A 100 x 50 page at 203 dpi gives 799.2 rounded to
  // 799 by 399.6 rounded to 400 pixels.
  QImage image(qRound(page.paperWidth() / 25.4 * dpi), qRound(page.paperHeight() / 25.4 * dpi), QImage::Format_RGB32);
  image.fill(Qt::white);
  TextDrawer textDrawer;
  for (auto _ : state) {
    // A fresh canvas is made each iteration, but the image is whitened only once, so later draws
    // paint over the earlier ones.
    QtCanvas canvas(image);
    // The scale 203 / 96, about 2.11, gives the device pixels per report unit, with no offset.
    drawPage(report.previewPages(), 0, canvas, {dpi / 96.0, dpi / 96.0, 0, 0}, {textDrawer, variables});
  }
  state.SetLabel(std::to_string(image.width()) + "x" + std::to_string(image.height()) + " px");
}

void bm_DrawExamplePage(benchmark::State& state) {
  std::unique_ptr<Report> report = readLayoutDocument(examplePath(static_cast<int>(state.range(0))));
  drawPages(state, *report);
}
BENCHMARK(bm_DrawExamplePage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->ArgName("example");

void bm_DrawBuiltInPage(benchmark::State& state) {
  std::unique_ptr<Report> report = createLabelReport();
  drawPages(state, *report);
}
BENCHMARK(bm_DrawBuiltInPage)->Unit(benchmark::kMillisecond);

// The peer: glabels-3-batch makes 50 labels of the example, pdftoppm turns
// them into 203 dpi PNGs. Reported per label, CPU of both tools.
void bm_PeerExampleLabels(benchmark::State& state) {
  // Skips when the tool is not on PATH.
  if (QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch")).isEmpty()) {
    state.SkipWithError("glabels-3-batch is not installed");
    return;
  }
  QTemporaryDir dir;
  QFile csv(dir.filePath(QStringLiteral("items.csv")));
  if (!csv.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the CSV");
  csv.write("ItemCode,ItemName,CodeBars\n");
  // Fifty identical rows make the batch tool print fifty copies of the same label.
  for (int i = 0; i < peerLabels; ++i) csv.write("A-1001,TORNILLO HEXAGONAL M8 x 40,4006381333931\n");
  csv.close();
  const QString pdf = dir.filePath(QStringLiteral("peer.pdf"));
  double cpuMs = 0;
  for (auto _ : state) {
    // RUSAGE_CHILDREN counts only children already waited for, so both tools must finish before
    // the second reading.
    const double before = childrenCpuMs();
    QProcess peer;
    peer.setWorkingDirectory(dir.path());
    peer.start(QStringLiteral("glabels-3-batch"),
               {QStringLiteral("-o"), pdf, examplePath(static_cast<int>(state.range(0)))});
    // Waits up to 300 seconds for the batch tool. QProcess::execute then blocks until pdftoppm
    // ends.
    peer.waitForFinished(300000);
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("203"), QStringLiteral("-png"),
                                                   pdf, dir.filePath(QStringLiteral("page"))});
    cpuMs += childrenCpuMs() - before;
  }
  // With Iterations(1), 2,500 ms of child CPU reports 2,500 / 1 / 50 = 50 ms per label.
  state.counters["cpu_ms_per_label"] = cpuMs / state.iterations() / peerLabels;
}
BENCHMARK(bm_PeerExampleLabels)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->ArgName("example");

}  // namespace

int main(int argc, char** argv) {
  // Uses the offscreen platform unless the environment already chose one, so the benchmarks run
  // without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

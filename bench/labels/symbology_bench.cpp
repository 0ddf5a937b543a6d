// Symbols drawn through libzint inside their objects' boxes: 1,000 values of
// each of EAN-13, Code 128, QR and DataMatrix drawn into images, beside the
// zint command-line tool making the same symbols as PNG files.
#include "cpu_time.h"
#include "drawing_bench_main.h"
#include "labels/render/text_drawer.h"
#include "labels/render/view_dispatch.h"
#include "labels/template/barcode_view.h"
#include "labels/template/variables.h"
#include "platform/canvas_font.h"
#include "platform/qt/qt_canvas.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <cstdio>
#include <ctime>

using namespace guias;
using guias::bench::childrenCpuMs;
using guias::bench::threadCpuMs;

namespace {

struct Symbology {
  const char* name;
  BarcodeType type;
  int zintId;  // zint's -b number
  const char* prefix;
  int digits;
};

const Symbology symbologies[] = {
    {"EAN-13", BarcodeType::CodeEAN13, 13, "590123", 6},
    {"Code 128", BarcodeType::Code128B, 20, "CARTON-", 6},
    {"QR", BarcodeType::CodeQR, 58, "https://example.com/item/", 6},
    {"DataMatrix", BarcodeType::CodeDataMatrix, 71, "A-", 6},
};

std::vector<QString> valuesOf(const Symbology& symbology) {
  std::vector<QString> values;
  for (int i = 0; i < 1000; ++i)
    values.push_back(QString::fromLatin1(symbology.prefix) +
                     QStringLiteral("%1").arg(100000 + i, symbology.digits, 10, QLatin1Char('0')));
  return values;
}

// zint writes the values as PNG files in one batch run; ours draws the same
// values, each as a barcode object whose box is the size zint chose, at 2
// device pixels per report unit (about 203 dpi). Reported: both wall and CPU
// times and how many times faster ours is; on a shared machine the CPU ratio
// is the steadier one.
void bm_SymbolsVersusZint(benchmark::State& state) {
  const Symbology& symbology = symbologies[state.range(0)];
  const QString zint = QStandardPaths::findExecutable(QStringLiteral("zint"));
  if (zint.isEmpty()) {
    state.SkipWithError("zint is not installed");
    return;
  }
  QTemporaryDir dir;
  const std::vector<QString> values = valuesOf(symbology);
  QByteArray input;
  for (const QString& value : values) input += value.toUtf8() + '\n';
  QFile list(dir.filePath(QStringLiteral("values.txt")));
  if (!list.open(QIODevice::WriteOnly) || list.write(input) != input.size()) {
    state.SkipWithError("cannot write the value list");
    return;
  }
  list.close();
  QElapsedTimer timer;
  const double zintCpuBefore = childrenCpuMs();
  timer.start();
  const int exit =
      QProcess::execute(zint, {QStringLiteral("-b"), QString::number(symbology.zintId), QStringLiteral("--scale=2"),
                               QStringLiteral("--batch"), QStringLiteral("-i"), list.fileName(), QStringLiteral("-o"),
                               dir.filePath(QStringLiteral("z~~~~.png"))});
  const double zintMs = timer.nsecsElapsed() / 1e6;
  const double zintCpuMs = childrenCpuMs() - zintCpuBefore;
  if (exit != 0) {
    state.SkipWithError("zint failed");
    return;
  }
  const QSize size = QImageReader(dir.filePath(QStringLiteral("z0001.png"))).size();

  constexpr double scale = 2.0;
  double oursMs = 0;
  double oursCpuMs = 0;
  TextDrawer textDrawer;
  const Variables variables;
  const ViewDrawContext context{{textDrawer, variables}};
  for (auto _ : state) {
    timer.restart();
    const double cpuBefore = threadCpuMs();
    for (const QString& value : values) {
      QImage image(size, QImage::Format_RGB32);
      image.fill(Qt::white);
      QtCanvas canvas(image);
      BarcodeView view;
      view.fitToBounds = true;
      view.barType = symbology.type;
      view.text = value;
      view.setBounds(0, 0, size.width() / scale, size.height() / scale);
      drawView(view, canvas, {scale, scale, 0, 0}, context);  // encoded as it is drawn: no fill made it
    }
    oursMs = timer.nsecsElapsed() / 1e6;
    oursCpuMs = threadCpuMs() - cpuBefore;
  }
  state.counters["zint_ms"] = zintMs;
  state.counters["ours_ms"] = oursMs;
  state.counters["times_faster"] = zintMs / oursMs;
  state.counters["zint_cpu_ms"] = zintCpuMs;
  state.counters["ours_cpu_ms"] = oursCpuMs;
  state.counters["times_faster_cpu"] = zintCpuMs / oursCpuMs;
  state.SetLabel(std::string(symbology.name) + ", " + std::to_string(size.width()) + "x" +
                 std::to_string(size.height()) + " px each");
}
BENCHMARK(bm_SymbolsVersusZint)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guias::bench::runDrawingBenchmarks(argc, argv); }

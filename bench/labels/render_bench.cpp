// Drawing the label: one page into a 203 and a 600 dpi image, the layout of
// a 100-character description, and 1,000 Code 39 symbols written as 1-bit PNG
// files beside the zint command-line tool writing the same symbols.
#include "cpu_time.h"
#include "drawing_bench_main.h"
#include "labels/barcode/barcode.h"
#include "labels/barcode/barcode_encoding.h"
#include "labels/render/page_draw.h"
#include "labels/render/text_drawer.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"
#include "labels/template/report.h"
#include "labels/template/variables.h"
#include "platform/canvas_font.h"
#include "platform/qt/bilevel_image.h"
#include "platform/qt/mono_png_writer.h"
#include "platform/qt/qt_canvas.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <cstdio>
#include <ctime>
#include <optional>

using namespace guias;
using guias::bench::childrenCpuMs;
using guias::bench::threadCpuMs;

namespace {

const QString description = QStringLiteral(
    "TORNILLO HEXAGONAL ACERO GALVANIZADO 1/4\" X 2 1/2\" ROSCA CORRIDA CON TUERCA Y ARANDELA CAJA X 100 UN");

// One prepared label page, as a fill leaves it, and the drawing's services.
struct Label {
  std::unique_ptr<Report> report = createLabelReport();
  PreviewPages pages;
  TextDrawer textDrawer;
  const Variables variables;

  Label() {
    ReportPage& page = *report->reportPages().at(0);
    Component& band = *page.findObject(QString::fromLatin1(LabelNames::band));
    band.setTop(0);
    static_cast<MemoView*>(page.findObject(QString::fromLatin1(LabelNames::description)))->memo = {description};
    static_cast<MemoView*>(page.findObject(QString::fromLatin1(LabelNames::itemCode)))->memo = {
        QStringLiteral("A-100234")};
    auto* barCode = static_cast<BarcodeView*>(page.findObject(QString::fromLatin1(LabelNames::barCode)));
    barCode->text = QStringLiteral("7501234567890");
    encodeBarcodeView(*barCode);
    pages.addSourcePage(page);
    pages.addPage(page);
    pages.addObject(band);
  }
};

QImage paperImage(int dpi) {
  QImage image(qRound(100 / 25.4 * dpi), qRound(50 / 25.4 * dpi), QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  return image;
}

void bm_DrawLabelPage(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  Label label;
  QImage image = paperImage(dpi);
  for (auto _ : state) {
    QtCanvas canvas(image);
    drawPage(label.pages, 0, canvas, {dpi / 96.0, dpi / 96.0, 0, 0}, {label.textDrawer, label.variables});
  }
  state.SetLabel(std::to_string(image.width()) + "x" + std::to_string(image.height()) + " px");
}
BENCHMARK(bm_DrawLabelPage)->Arg(203)->Arg(600)->Unit(benchmark::kMillisecond);

void bm_LayoutDescription(benchmark::State& state) {
  TextDrawer drawer;
  QImage image = paperImage(203);
  QtCanvas canvas(image);
  drawer.useMeasuringCanvasOf(canvas);
  Font font;
  font.height = -11;
  const QString text = description.left(100);
  for (auto _ : state) {
    drawer.setFont(font);
    drawer.setDimensions(1, 1, 1, {21, 9, 358, 42}, {21, 9, 358, 42});
    drawer.setText({text});
    benchmark::DoNotOptimize(drawer.lines().data());
  }
  state.SetLabel(std::to_string(text.size()) + " characters, " + std::to_string(drawer.lines().size()) + " lines");
}
BENCHMARK(bm_LayoutDescription)->Unit(benchmark::kMicrosecond);

// The bit depth in a PNG file's header; 0 when it is no PNG.
int pngBitDepth(const QString& path) {
  QFile file(path);
  const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(26) : QByteArray();
  return head.size() == 26 && head.startsWith("\x89PNG") ? static_cast<uchar>(head[24]) : 0;
}

// 1,000 symbols written as 1-bit PNG files by both sides: zint in one batch
// run, ours drawn into images of the size zint chose, thresholded to one bit
// a pixel and encoded as guias-print --png writes its pages. Reported: both wall and CPU
// times and how many times faster ours is (goal: at least 5); on a shared
// machine the CPU ratio is the steadier one.
void bm_Code39VersusZint(benchmark::State& state) {
  const QString zint = QStandardPaths::findExecutable(QStringLiteral("zint"));
  if (zint.isEmpty()) {
    state.SkipWithError("zint is not installed");
    return;
  }
  QTemporaryDir dir;
  std::vector<std::string> values;
  QByteArray input;
  for (int i = 0; i < 1000; ++i) {
    values.push_back("75012" + std::to_string(100000 + i).substr(1));
    input += QByteArray::fromStdString(values.back()) + '\n';
  }
  QFile list(dir.filePath(QStringLiteral("values.txt")));
  if (!list.open(QIODevice::WriteOnly) || list.write(input) != input.size()) {
    state.SkipWithError("cannot write the value list");
    return;
  }
  list.close();
  QElapsedTimer timer;
  const double zintCpuBefore = childrenCpuMs();
  timer.start();
  const int exit = QProcess::execute(
      zint, {QStringLiteral("-b"), QStringLiteral("8"), QStringLiteral("--batch"), QStringLiteral("-i"),
             list.fileName(), QStringLiteral("-o"), dir.filePath(QStringLiteral("z~~~~.png"))});
  const double zintMs = timer.nsecsElapsed() / 1e6;
  const double zintCpuMs = childrenCpuMs() - zintCpuBefore;
  const QString zintFirst = dir.filePath(QStringLiteral("z0001.png"));
  if (exit != 0 || pngBitDepth(zintFirst) != 1) {
    state.SkipWithError("zint failed or wrote no 1-bit PNG");
    return;
  }
  const QSize size = QImageReader(zintFirst).size();

  Font font;
  font.height = -11;
  double oursMs = 0;
  double oursCpuMs = 0;
  MonoPngWriter png;
  for (auto _ : state) {
    timer.restart();
    const double cpuBefore = threadCpuMs();
    for (size_t i = 0; i < values.size(); ++i) {
      QImage image(size, QImage::Format_RGB32);
      image.fill(Qt::white);
      {
        QtCanvas canvas(image);
        Barcode generator;
        generator.setTyp(BarcodeType::Code39);
        generator.setFont(font);
        generator.setText(values[i]);
        generator.drawBarcode(canvas, QRect(QPoint(0, 0), size), true);
      }
      const std::optional<QImage> dots = bilevelImage(image);
      QFile file(dir.filePath(QStringLiteral("g%1.png").arg(i + 1, 4, 10, QLatin1Char('0'))));
      if (!dots || !file.open(QIODevice::WriteOnly) || file.write(png.encode(*dots)) <= 0) {
        state.SkipWithError("cannot write our symbol as a 1-bit PNG");
        return;
      }
    }
    oursMs = timer.nsecsElapsed() / 1e6;
    oursCpuMs = threadCpuMs() - cpuBefore;
  }
  const QString oursFirst = dir.filePath(QStringLiteral("g0001.png"));
  if (pngBitDepth(oursFirst) != 1 || QImageReader(oursFirst).size() != size) {
    state.SkipWithError("our files are not 1-bit PNGs of zint's size");
    return;
  }
  state.counters["zint_ms"] = zintMs;
  state.counters["ours_ms"] = oursMs;
  state.counters["times_faster"] = zintMs / oursMs;
  state.counters["zint_cpu_ms"] = zintCpuMs;
  state.counters["ours_cpu_ms"] = oursCpuMs;
  state.counters["times_faster_cpu"] = zintCpuMs / oursCpuMs;
  char label[160];
  std::snprintf(label, sizeof label, "1-bit PNG files of %dx%d px; zint / ours: %.2f wall, %.2f CPU", size.width(),
                size.height(), zintMs / oursMs, zintCpuMs / oursCpuMs);
  state.SetLabel(label);
}
BENCHMARK(bm_Code39VersusZint)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guias::bench::runDrawingBenchmarks(argc, argv); }

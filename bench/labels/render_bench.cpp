// Drawing the label: one page into a 203 and a 600 dpi image, and as a 1-bit
// PNG; the layout of a 100-character description; and 1,000 Code 39 symbols
// written as 1-bit PNG files beside the zint command-line tool writing the
// same symbols.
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
#include "symbol_files.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>

#include <optional>

using namespace guias;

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

// The page as guias-print --png writes it: drawn into a white image (reused,
// whitened again), thresholded to one bit a pixel and encoded as a PNG in
// memory (no file).
void bm_OneBitPngPage(benchmark::State& state) {
  const int dpi = static_cast<int>(state.range(0));
  Label label;
  QImage image = paperImage(dpi);
  MonoPngWriter png;
  qsizetype bytes = 0;
  for (auto _ : state) {
    image.fill(Qt::white);
    {
      QtCanvas canvas(image);
      drawPage(label.pages, 0, canvas, {dpi / 96.0, dpi / 96.0, 0, 0}, {label.textDrawer, label.variables});
    }
    const std::optional<QImage> dots = bilevelImage(image);
    bytes = dots ? png.encode(*dots).size() : 0;
  }
  state.SetLabel(std::to_string(image.width()) + "x" + std::to_string(image.height()) + " px, " +
                 std::to_string(bytes) + " bytes");
}
BENCHMARK(bm_OneBitPngPage)->Arg(203)->Arg(600)->Unit(benchmark::kMillisecond);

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

// 1,000 Code 39 symbols with their text, as 1-bit PNG files on both sides;
// ours drawn by the generator guias-print uses into images of the size zint
// chose. Goal: at least as fast as zint; on a shared machine the CPU ratio is
// the steadier one.
void bm_Code39VersusZint(benchmark::State& state) {
  std::vector<QString> values;
  for (int i = 0; i < 1000; ++i) values.push_back(QStringLiteral("75012%1").arg(i, 5, 10, QLatin1Char('0')));
  Font font;
  font.height = -11;
  guias::bench::SymbolFiles files("Code 39", {QStringLiteral("-b"), QStringLiteral("8")}, values);
  files.run(state, [&](QImage& image, const QString& value) {
    QtCanvas canvas(image);
    Barcode generator;
    generator.setTyp(BarcodeType::Code39);
    generator.setFont(font);
    generator.setText(value.toStdString());
    generator.drawBarcode(canvas, image.rect(), true);
  });
}
BENCHMARK(bm_Code39VersusZint)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guias::bench::runDrawingBenchmarks(argc, argv); }

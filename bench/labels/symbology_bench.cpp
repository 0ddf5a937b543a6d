// Symbols drawn through libzint inside their objects' boxes: 1,000 values of
// each of EAN-13, Code 128, QR and DataMatrix written as 1-bit PNG files,
// beside the zint command-line tool writing the same symbols.
#include "drawing_bench_main.h"
#include "labels/render/text_drawer.h"
#include "labels/render/view_dispatch.h"
#include "labels/template/barcode_view.h"
#include "labels/template/variables.h"
#include "platform/canvas_font.h"
#include "platform/qt/qt_canvas.h"
#include "symbol_files.h"

#include <benchmark/benchmark.h>
#include <QImage>

using namespace guias;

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

// Both sides write the values as 1-bit PNG files, at zint's --scale of 1 and
// of 2; ours draws each as a barcode object whose box is the size zint chose,
// at as many device pixels per report unit (2: about 203 dpi), as a layout's
// page draws it. On a shared machine the CPU ratio is the steadier one.
void bm_SymbolsVersusZint(benchmark::State& state) {
  const Symbology& symbology = symbologies[state.range(0)];
  const auto scale = static_cast<double>(state.range(1));
  TextDrawer textDrawer;
  const Variables variables;
  const ViewDrawContext context{{textDrawer, variables}};
  guias::bench::SymbolFiles files(
      symbology.name,
      {QStringLiteral("-b"), QString::number(symbology.zintId), QStringLiteral("--scale=%1").arg(state.range(1))},
      valuesOf(symbology));
  files.run(state, [&](QImage& image, const QString& value) {
    QtCanvas canvas(image);
    BarcodeView view;
    view.fitToBounds = true;
    view.barType = symbology.type;
    view.text = value;
    view.setBounds(0, 0, image.width() / scale, image.height() / scale);
    drawView(view, canvas, {scale, scale, 0, 0}, context);  // encoded as it is drawn: no fill made it
  });
}
BENCHMARK(bm_SymbolsVersusZint)->ArgsProduct({{0, 1, 2, 3}, {1, 2}})->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return guias::bench::runDrawingBenchmarks(argc, argv); }

// Drawing the label: one page into a 203 and a 600 dpi image, the layout of
// a 100-character description, and 1,000 Code 39 symbols drawn into images
// beside the zint command-line tool making the same symbols.
#include "labels/barcode/barcode.h"
#include "labels/render/draw_text.h"
#include "labels/render/page_draw.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"
#include "labels/template/report.h"
#include "platform/canvas_font.h"
#include "platform/qt/qt_canvas.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

double ChildrenCpuMs() {
  rusage Usage{};
  getrusage(RUSAGE_CHILDREN, &Usage);
  return (Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) * 1e3 + (Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e3;
}

double ThreadCpuMs() {
  timespec Now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
  return Now.tv_sec * 1e3 + Now.tv_nsec / 1e6;
}

const QString Description =
    QStringLiteral("TORNILLO HEXAGONAL ACERO GALVANIZADO 1/4\" X 2 1/2\" ROSCA CORRIDA CON TUERCA Y ARANDELA CAJA X 100 UN");

// One prepared label page, as a fill leaves it.
struct TLabel {
  std::unique_ptr<TfrxReport> Report = CreateLabelReport();
  TfrxPreviewPages Pages;

  TLabel() {
    TfrxReportPage& Page = *Report->ReportPages().at(0);
    TfrxComponent& Band = *Page.FindObject(QString::fromLatin1(LabelNames::Band));
    Band.SetTop(0);
    static_cast<TfrxMemoView*>(Page.FindObject(QString::fromLatin1(LabelNames::Description)))->Memo = {Description};
    static_cast<TfrxMemoView*>(Page.FindObject(QString::fromLatin1(LabelNames::ItemCode)))->Memo = {
        QStringLiteral("A-100234")};
    static_cast<TfrxBarCodeView*>(Page.FindObject(QString::fromLatin1(LabelNames::BarCode)))->Text =
        QStringLiteral("7501234567890");
    Pages.AddSourcePage(Page);
    Pages.AddPage(Page);
    Pages.AddObject(Band);
  }
};

QImage PaperImage(int Dpi) {
  QImage Image(qRound(100 / 25.4 * Dpi), qRound(50 / 25.4 * Dpi), QImage::Format_RGB32);
  Image.fill(Qt::white);
  Image.setDotsPerMeterX(qRound(Dpi / 0.0254));
  Image.setDotsPerMeterY(qRound(Dpi / 0.0254));
  return Image;
}

void BM_DrawLabelPage(benchmark::State& State) {
  const int Dpi = static_cast<int>(State.range(0));
  TLabel Label;
  QImage Image = PaperImage(Dpi);
  for (auto _ : State) {
    TQtCanvas Canvas(Image);
    DrawPage(Label.Pages, 0, Canvas, Dpi / 96.0, Dpi / 96.0, 0, 0);
  }
  State.SetLabel(std::to_string(Image.width()) + "x" + std::to_string(Image.height()) + " px");
}
BENCHMARK(BM_DrawLabelPage)->Arg(203)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_LayoutDescription(benchmark::State& State) {
  TfrxDrawText Drawer;
  QImage Image = PaperImage(203);
  TQtCanvas Canvas(Image);
  Drawer.UseMeasuringCanvasOf(Canvas);
  TfrxFont Font;
  Font.Height = -11;
  const QString Text = Description.left(100);
  for (auto _ : State) {
    Drawer.SetFont(Font);
    Drawer.SetDimensions(1, 1, 1, {21, 9, 358, 42}, {21, 9, 358, 42});
    Drawer.SetText({Text});
    benchmark::DoNotOptimize(Drawer.Lines().data());
  }
  State.SetLabel(std::to_string(Text.size()) + " characters, " + std::to_string(Drawer.Lines().size()) + " lines");
}
BENCHMARK(BM_LayoutDescription)->Unit(benchmark::kMicrosecond);

// 1,000 symbols: zint writes them as PNG files in one batch run; ours draws
// the same values into images of the sizes zint chose. Reported: both wall
// and CPU times and how many times faster ours is (goal: at least 5); on a
// shared machine the CPU ratio is the steadier one.
void BM_Code39VersusZint(benchmark::State& State) {
  const QString Zint = QStandardPaths::findExecutable(QStringLiteral("zint"));
  if (Zint.isEmpty()) {
    State.SkipWithError("zint is not installed");
    return;
  }
  QTemporaryDir Dir;
  std::vector<std::string> Values;
  QByteArray Input;
  for (int I = 0; I < 1000; ++I) {
    Values.push_back("75012" + std::to_string(100000 + I).substr(1));
    Input += QByteArray::fromStdString(Values.back()) + '\n';
  }
  QFile List(Dir.filePath(QStringLiteral("values.txt")));
  if (!List.open(QIODevice::WriteOnly) || List.write(Input) != Input.size()) {
    State.SkipWithError("cannot write the value list");
    return;
  }
  List.close();
  QElapsedTimer Timer;
  const double ZintCpuBefore = ChildrenCpuMs();
  Timer.start();
  const int Exit = QProcess::execute(Zint, {QStringLiteral("-b"), QStringLiteral("8"), QStringLiteral("--batch"),
                                           QStringLiteral("-i"), List.fileName(), QStringLiteral("-o"),
                                           Dir.filePath(QStringLiteral("z~~~~.png"))});
  const double ZintMs = Timer.nsecsElapsed() / 1e6;
  const double ZintCpuMs = ChildrenCpuMs() - ZintCpuBefore;
  if (Exit != 0) {
    State.SkipWithError("zint failed");
    return;
  }
  const QSize Size = QImageReader(Dir.filePath(QStringLiteral("z0001.png"))).size();

  TfrxFont Font;
  Font.Height = -11;
  double OursMs = 0;
  double OursCpuMs = 0;
  for (auto _ : State) {
    Timer.restart();
    const double CpuBefore = ThreadCpuMs();
    for (const std::string& Value : Values) {
      QImage Image(Size, QImage::Format_RGB32);
      Image.fill(Qt::white);
      TQtCanvas Canvas(Image);
      TfrxBarcode Generator;
      Generator.SetTyp(bcCode39);
      Generator.SetFont(Font);
      Generator.SetText(Value);
      Generator.DrawBarcode(Canvas, QRect(QPoint(0, 0), Size), true);
    }
    OursMs = Timer.nsecsElapsed() / 1e6;
    OursCpuMs = ThreadCpuMs() - CpuBefore;
  }
  State.counters["zint_ms"] = ZintMs;
  State.counters["ours_ms"] = OursMs;
  State.counters["times_faster"] = ZintMs / OursMs;
  State.counters["zint_cpu_ms"] = ZintCpuMs;
  State.counters["ours_cpu_ms"] = OursCpuMs;
  State.counters["times_faster_cpu"] = ZintCpuMs / OursCpuMs;
  State.SetLabel(std::to_string(Size.width()) + "x" + std::to_string(Size.height()) + " px each");
}
BENCHMARK(BM_Code39VersusZint)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication App(argc, argv);
  TCanvasFont Arial;
  if (TCanvasFontMetrics::ResolvedFamily(Arial) != QStringLiteral("Liberation Sans"))
    std::fprintf(stderr, "warning: \"Arial\" does not resolve to Liberation Sans; figures are not comparable\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

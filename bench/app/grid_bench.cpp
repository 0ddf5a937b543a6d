// The main window over a million items: the first keystroke in each search
// mode a while after the window shows, the keystroke after a print, what a
// print of 1,000 copies costs outside its job; then what one keystroke, one
// page of scrolling and the print command's restriction cost the grid, each
// with the repaint that follows, and a keystroke with the label preview open
// and closed. Runs on Qt's offscreen platform unless a display is chosen;
// prints go to a PDF written to /dev/null.
#include "app/application.h"
#include "app/item_grid.h"
#include "app/line_edit.h"
#include "app/main_window.h"
#include "app/preview_window.h"
#include "erp/lookup_index.h"
#include "labels/print/print_context.h"
#include "labels/render/text_drawer.h"
#include "labels/template/variables.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_file_print_service.h"
#include "platform/qt/qt_progress_window.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using namespace guias;

namespace {

constexpr int items = 1000000;

QString millionItemFile() {
  const QString file = QStringLiteral("/tmp/guias-bench-1m.sqlite");
  if (!QFile::exists(file))
    QProcess::execute(QStringLiteral("python3"), {QStringLiteral(GUIAS_SOURCE_DIR "/scripts/make_demo_db.py"), file,
                                                  QStringLiteral("--rows"), QString::number(items)});
  return file;
}

PrintContext* printing = nullptr;  // built by main

// One window, shown, shared by the benchmarks.
struct Window {
  QTemporaryDir dir;
  std::unique_ptr<MainWindow> form;
  Window() {
    QFile ini(dir.filePath(QStringLiteral("guias.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Connection]\nDriver=SQLite\nFile=%1\n[Query]\nStatement=SELECT ItemCode, ItemName, "
                             "CodeBars, InvntryUom, OnHand FROM OITM ORDER BY ItemCode\n")
                  .arg(millionItemFile())
                  .toUtf8());
    ini.close();
    form = std::make_unique<MainWindow>(*printing, static_cast<Application*>(qApp)->errorBox(), ini.fileName());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("the window was not exposed");
  }
};
std::unique_ptr<Window> shared;  // closed before the application ends
Window& window() {
  if (!shared) shared = std::make_unique<Window>();
  return *shared;
}

void repaint(MainWindow& f) {
  f.itemGrid->viewport()->repaint();
  f.itemGrid->verticalHeader()->viewport()->repaint();
}

double loadAverage() {
  std::ifstream file("/proc/loadavg");
  double load = 0;
  file >> load;
  return load;
}

double millisecondsOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

// A print service that passes everything to another one and adds up the time
// its printers spend inside jobs, from startDoc to the end of endDoc: drawing
// and spooling the pages. The rest of a print click is the command's own.
class JobTimingService final : public PrintService {
 public:
  explicit JobTimingService(PrintService& inner) : m_inner(inner) {}
  QStringList printerNames() override { return m_inner.printerNames(); }
  QString defaultPrinterName() override { return m_inner.defaultPrinterName(); }
  std::unique_ptr<PrintDevice> openPrinter(const QString& name) override {
    std::unique_ptr<PrintDevice> device = m_inner.openPrinter(name);
    return device ? std::make_unique<Device>(std::move(device), m_insideJobs) : nullptr;
  }
  double insideJobsMs() const { return m_insideJobs / 1e6; }
  void reset() { m_insideJobs = 0; }

 private:
  class Device final : public PrintDevice {
   public:
    Device(std::unique_ptr<PrintDevice> inner, qint64& insideJobs) : m_inner(std::move(inner)), m_total(insideJobs) {}
    std::optional<DeviceMode> driverSettings() override { return m_inner->driverSettings(); }
    std::vector<PrinterChoice> papers() override { return m_inner->papers(); }
    std::vector<PrinterChoice> bins() override { return m_inner->bins(); }
    bool applySettings(const DeviceMode& mode) override { return m_inner->applySettings(mode); }
    DeviceCaps deviceCaps() override { return m_inner->deviceCaps(); }
    void startDoc(const QString& docName, const QString& fileName) override {
      m_job.start();
      m_inner->startDoc(docName, fileName);
    }
    void startPage() override { m_inner->startPage(); }
    void endPage() override { m_inner->endPage(); }
    void endDoc() override {
      m_inner->endDoc();
      stop();
    }
    void abortDoc() override {
      m_inner->abortDoc();
      stop();
    }
    Canvas* pageCanvas() override { return m_inner->pageCanvas(); }

   private:
    void stop() {
      if (m_job.isValid()) m_total += m_job.nsecsElapsed();
      m_job.invalidate();
    }
    std::unique_ptr<PrintDevice> m_inner;
    qint64& m_total;
    QElapsedTimer m_job;
  };

  PrintService& m_inner;
  qint64 m_insideJobs = 0;
};

JobTimingService* printer = nullptr;  // installed by main

const MainWindow::SearchMode modes[] = {MainWindow::SearchMode::Code, MainWindow::SearchMode::Description,
                                        MainWindow::SearchMode::Barcode};
const char* modeNames[] = {"code", "description", "barcode"};
const QString firstKeys[] = {QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("8")};

QRadioButton* modeButton(MainWindow& f, MainWindow::SearchMode mode) {
  switch (mode) {
    case MainWindow::SearchMode::Code:
      return f.codeModeButton;
    case MainWindow::SearchMode::Description:
      return f.descriptionModeButton;
    case MainWindow::SearchMode::Barcode:
      break;
  }
  return f.barcodeModeButton;
}

// The copy a keystroke searches, built as Locate built it when none was ready:
// the earlier cost of a first keystroke, and of the keystroke after every print.
double copyBuildMs(MainWindow& f, MainWindow::SearchMode mode) {
  const int column = f.itemQuery->findField(MainWindow::searchColumn(mode));
  return millisecondsOf([&] { benchmark::DoNotOptimize(LookupIndex(f.itemQuery->store(), column).column()); });
}

// Typed two seconds after the window shows (the copies built meanwhile on the
// worker), in each mode in turn, with the repaint. Against it, in the same run,
// the build of that mode's copy, which the first keystroke used to pay.
void bm_FirstKeystrokeInEachMode2sAfterShowing(benchmark::State& state) {
  for (auto _ : state) {
    MainWindow& f = *window().form;
    QTest::qWait(2000);
    int readyAt2s = 0;
    for (const MainWindow::SearchMode mode : modes)
      readyAt2s += f.itemQuery->lookupReady(MainWindow::searchColumn(mode));
    state.counters["ready_at_2s"] = readyAt2s;
    state.counters["load_avg"] = loadAverage();
    for (int i = 0; i < 3; ++i) {
      modeButton(f, modes[i])->click();
      const double ms = millisecondsOf([&] {
        f.searchEdit->setText(firstKeys[i]);
        repaint(f);
      });
      state.counters[std::string(modeNames[i]) + "_ms"] = ms;
      state.counters[std::string(modeNames[i]) + "_copy_build_ms"] = copyBuildMs(f, modes[i]);
    }
  }
  if (window().form->itemQuery->recordCount() != items) state.SkipWithError("the million items did not load");
}
BENCHMARK(bm_FirstKeystrokeInEachMode2sAfterShowing)->Unit(benchmark::kMillisecond)->Iterations(1);

// A print click (one copy) in description mode, then the next keystroke. Its
// peer is the rebuild of the description copy the restriction used to cause.
void bm_KeystrokeAfterAPrint(benchmark::State& state) {
  MainWindow& f = *window().form;
  f.descriptionModeButton->click();
  f.searchEdit->setText(QStringLiteral("Tor"));
  f.copiesEdit->setText(QStringLiteral("1"));
  double ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.printButton->click();
    state.ResumeTiming();
    ms = millisecondsOf([&] {
      f.searchEdit->setText(f.searchEdit->text() == QStringLiteral("Tor") ? QStringLiteral("Torn")
                                                                          : QStringLiteral("Tor"));
      repaint(f);
    });
  }
  state.counters["keystroke_ms"] = ms;
  state.counters["copy_build_ms"] = copyBuildMs(f, MainWindow::SearchMode::Description);
}
BENCHMARK(bm_KeystrokeAfterAPrint)->Unit(benchmark::kMillisecond)->Iterations(3);

// A print click with 1,000 copies while the search box holds a text (so the
// copies box going back to "1" runs the search step): the click's time
// outside the job, where the restriction, the fill, its clearing and that
// search step run. Its peer is the description copy's build, which the
// clearing used to put inside the click.
void bm_PrintClickWith1000Copies(benchmark::State& state) {
  MainWindow& f = *window().form;
  f.descriptionModeButton->click();
  f.searchEdit->setText(QStringLiteral("Tor"));
  double outside = 0, inside = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.copiesEdit->setText(QStringLiteral("1000"));
    printer->reset();
    state.ResumeTiming();
    const double click = millisecondsOf([&] { f.printButton->click(); });
    inside = printer->insideJobsMs();
    outside = click - inside;
  }
  if (f.copiesEdit->text() != QStringLiteral("1")) state.SkipWithError("the print command did not finish");
  state.counters["outside_job_ms"] = outside;
  state.counters["inside_job_ms"] = inside;
  state.counters["copy_build_ms"] = copyBuildMs(f, MainWindow::SearchMode::Description);
}
BENCHMARK(bm_PrintClickWith1000Copies)->Unit(benchmark::kMillisecond)->Iterations(3);

// Code-mode texts far apart in the list, typed in turn.
const QString texts[] = {QStringLiteral("A0001"), QStringLiteral("A9000"), QStringLiteral("A5000"),
                         QStringLiteral("A0999")};

// A keystroke in the search box: the search step, the grid centring the match, the repaint.
void bm_KeystrokeCentresAndRepaints(benchmark::State& state) {
  MainWindow& f = *window().form;
  f.codeModeButton->setChecked(true);
  int i = 0;
  for (auto _ : state) {
    f.searchEdit->setText(texts[i++ % 4]);
    repaint(f);
  }
  if (f.itemQuery->recordCount() != items) state.SkipWithError("the million items did not load");
}
BENCHMARK(bm_KeystrokeCentresAndRepaints)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The main thread's CPU time, in milliseconds: steadier than the wall clock
// on a machine that others load.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Wall-clock and CPU milliseconds of samples of one kind.
struct Samples {
  std::vector<double> wall, cpu;
  void add(double wallMs, double cpuMs) {
    wall.push_back(wallMs);
    cpu.push_back(cpuMs);
  }
};

Samples operator+(const Samples& a, const Samples& b) {
  Samples sum;
  for (size_t k = 0; k < a.wall.size() && k < b.wall.size(); ++k) sum.add(a.wall[k] + b.wall[k], a.cpu[k] + b.cpu[k]);
  return sum;
}

void sample(Samples& samples, const std::function<void()>& work) {
  const double cpu = threadCpuMs();
  const double wall = millisecondsOf(work);
  samples.add(wall, threadCpuMs() - cpu);
}

void report(benchmark::State& state, const std::string& name, const Samples& samples) {
  state.counters[name + "_ms"] = median(samples.wall);
  state.counters[name + "_cpu_ms"] = median(samples.cpu);
}

// A keystroke with the preview closed and open, in the same run, in
// alternating blocks of five: the keystroke itself (search step, grid
// centring, repaint) and, with the preview open, the frame that follows it
// once the keystroke is handled (the label filled for the new row, drawn at
// 203 dpi, shown and repainted). Medians, wall clock and CPU.
void bm_KeystrokeWithAndWithoutThePreview(benchmark::State& state) {
  MainWindow& f = *window().form;
  f.codeModeButton->setChecked(true);
  int i = 0;
  const auto keystroke = [&] {
    f.searchEdit->setText(texts[i++ % 4]);
    repaint(f);
  };
  const auto frame = [&] {
    QApplication::processEvents();
    f.previewWindow->repaint();
  };
  Samples closed, open, frames;
  for (auto _ : state) {
    for (int block = 0; block < 8; ++block) {
      if (f.previewWindow->isVisible()) f.onPreviewKey();
      QApplication::processEvents();
      for (int k = 0; k < 5; ++k) {
        sample(closed, keystroke);
        QApplication::processEvents();
      }
      f.onPreviewKey();
      frame();
      for (int k = 0; k < 5; ++k) {
        sample(open, keystroke);
        sample(frames, frame);
      }
    }
  }
  if (!f.previewWindow->isVisible() || f.previewWindow->page().isNull()) state.SkipWithError("no preview was drawn");
  report(state, "closed_keystroke", closed);
  report(state, "open_keystroke", open);
  report(state, "open_frame", frames);
  const Samples both = open + frames;
  report(state, "open_total", both);
  state.counters["open_total_max_ms"] = *std::max_element(both.wall.begin(), both.wall.end());
  state.counters["keystroke_ratio_cpu"] = median(open.cpu) / median(closed.cpu);
  state.counters["keystroke_ratio"] = median(open.wall) / median(closed.wall);
  f.onPreviewKey();
}
BENCHMARK(bm_KeystrokeWithAndWithoutThePreview)->Unit(benchmark::kMillisecond)->Iterations(3);

// Page Down in the grid, with the repaint.
void bm_PageDownAndRepaint(benchmark::State& state) {
  MainWindow& f = *window().form;
  f.itemQuery->first();
  for (auto _ : state) {
    QTest::keyClick(f.itemGrid, Qt::Key_PageDown);
    repaint(f);
  }
}
BENCHMARK(bm_PageDownAndRepaint)->Unit(benchmark::kMillisecond);

// The print command's restriction to one item and back to the million rows.
void bm_RestrictAndClearWithRepaint(benchmark::State& state) {
  MainWindow& f = *window().form;
  for (auto _ : state) {
    f.itemQuery->restrictToItemCode(QStringLiteral("A500000"));
    repaint(f);
    f.itemQuery->clearRestriction();
    repaint(f);
  }
}
BENCHMARK(bm_RestrictAndClearWithRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Application app(argc, argv);
  QtEventPump pump;
  QtProgressWindows progress;
  QtFilePrintService pdfToNowhere(QtFilePrintService::Kind::Pdf, QStringLiteral("/dev/null"), 203);
  JobTimingService timing(pdfToNowhere);
  printer = &timing;
  TextDrawer textDrawer;
  Variables variables;
  PrintContext context(timing, pump, progress, RenderContext{textDrawer, variables});
  printing = &context;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  shared.reset();
  return 0;
}

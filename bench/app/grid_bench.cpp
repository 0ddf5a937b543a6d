// The main window over a million items: what one keystroke, one page of
// scrolling and the print command's restriction cost the grid, each with the
// repaint that follows. Runs on Qt's offscreen platform unless a display is chosen.
#include "app/application.h"
#include "app/item_grid.h"
#include "app/line_edit.h"
#include "app/main_window.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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
    form = std::make_unique<MainWindow>(ini.fileName());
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

// A keystroke in the search box: the search step, the grid centring the match, the repaint.
void bm_KeystrokeCentresAndRepaints(benchmark::State& state) {
  MainWindow& f = *window().form;
  const QString texts[] = {QStringLiteral("A0001"), QStringLiteral("A9000"), QStringLiteral("A5000"),
                           QStringLiteral("A0999")};
  f.codeModeButton->setChecked(true);
  int i = 0;
  for (auto _ : state) {
    f.searchEdit->setText(texts[i++ % 4]);
    repaint(f);
  }
  if (f.itemQuery->recordCount() != items) state.SkipWithError("the million items did not load");
}
BENCHMARK(bm_KeystrokeCentresAndRepaints)->Unit(benchmark::kMillisecond);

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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  shared.reset();
  return 0;
}

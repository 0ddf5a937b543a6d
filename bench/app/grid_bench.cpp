// The main window over a million items: what one keystroke, one page of
// scrolling and the print command's restriction cost the grid, each with the
// repaint that follows. Runs on Qt's offscreen platform unless a display is chosen.
#include "app/application.h"
#include "app/db_grid.h"
#include "app/edit.h"
#include "app/form1.h"

#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Items = 1000000;

QString MillionItemFile() {
  const QString File = QStringLiteral("/tmp/guias-bench-1m.sqlite");
  if (!QFile::exists(File))
    QProcess::execute(QStringLiteral("python3"), {QStringLiteral(GUIAS_SOURCE_DIR "/scripts/make_demo_db.py"), File,
                                                  QStringLiteral("--rows"), QString::number(Items)});
  return File;
}

// One window, shown, shared by the benchmarks.
struct TWindow {
  QTemporaryDir Dir;
  std::unique_ptr<TForm1> Form;
  TWindow() {
    QFile Ini(Dir.filePath(QStringLiteral("guias.ini")));
    Ini.open(QIODevice::WriteOnly);
    Ini.write(QStringLiteral("[Connection]\nDriver=SQLite\nFile=%1\n[Query]\nStatement=SELECT ItemCode, ItemName, "
                             "CodeBars, InvntryUom, OnHand FROM OITM ORDER BY ItemCode\n")
                  .arg(MillionItemFile())
                  .toUtf8());
    Ini.close();
    Form = std::make_unique<TForm1>(Ini.fileName());
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get())) qWarning("the window was not exposed");
  }
};
std::unique_ptr<TWindow> Shared;  // closed before the application ends
TWindow& Window() {
  if (!Shared) Shared = std::make_unique<TWindow>();
  return *Shared;
}

void Repaint(TForm1& F) {
  F.DBGrid2->viewport()->repaint();
  F.DBGrid2->verticalHeader()->viewport()->repaint();
}

// A keystroke in the search box: the search step, the grid centring the match, the repaint.
void BM_KeystrokeCentresAndRepaints(benchmark::State& State) {
  TForm1& F = *Window().Form;
  const QString Texts[] = {QStringLiteral("A0001"), QStringLiteral("A9000"), QStringLiteral("A5000"),
                           QStringLiteral("A0999")};
  F.RadioButton1->setChecked(true);
  int I = 0;
  for (auto _ : State) {
    F.Edit1->setText(Texts[I++ % 4]);
    Repaint(F);
  }
  if (F.QueryGuias->RecordCount() != Items) State.SkipWithError("the million items did not load");
}
BENCHMARK(BM_KeystrokeCentresAndRepaints)->Unit(benchmark::kMillisecond);

// Page Down in the grid, with the repaint.
void BM_PageDownAndRepaint(benchmark::State& State) {
  TForm1& F = *Window().Form;
  F.QueryGuias->First();
  for (auto _ : State) {
    QTest::keyClick(F.DBGrid2, Qt::Key_PageDown);
    Repaint(F);
  }
}
BENCHMARK(BM_PageDownAndRepaint)->Unit(benchmark::kMillisecond);

// The print command's restriction to one item and back to the million rows.
void BM_RestrictAndClearWithRepaint(benchmark::State& State) {
  TForm1& F = *Window().Form;
  for (auto _ : State) {
    F.QueryGuias->RestrictToItemCode(QStringLiteral("A500000"));
    Repaint(F);
    F.QueryGuias->ClearRestriction();
    Repaint(F);
  }
}
BENCHMARK(BM_RestrictAndClearWithRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int Argc, char** Argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication App(Argc, Argv);
  benchmark::Initialize(&Argc, Argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Shared.reset();
  return 0;
}

#include "tests/support/process_runner.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace guias {

namespace {

QString sourceDir() { return qEnvironmentVariable("GUIAS_SOURCE_DIR"); }
QString binaryDir() { return qEnvironmentVariable("GUIAS_BINARY_DIR"); }

// The real executable on a 1024 x 768 virtual display, over a small demo database.
TEST(Window, OpensCentredOnAVirtualDisplayShowingTheItemList) {
  QTemporaryDir dir;
  const QString db = dir.filePath(QStringLiteral("company.sqlite"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("python3"), {sourceDir() + QStringLiteral("/scripts/make_demo_db.py"), db,
                                                          QStringLiteral("--rows"), QStringLiteral("300")}),
            0);
  QFile ini(dir.filePath(QStringLiteral("guias.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[Connection]\nDriver=SQLite\nFile=%1\n").arg(db).toUtf8());
  ini.close();

  const QString png = dir.filePath(QStringLiteral("screen.png"));
  ProcessSetup setup;
  setup.environment.insert(QStringLiteral("GUIAS_CONFIG"), ini.fileName());
  setup.environment.remove(QStringLiteral("QT_QPA_PLATFORM"));  // a real X display this time
  const ProcessRun run =
      runProcess(QStringLiteral("xvfb-run"),
                 {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                  sourceDir() + QStringLiteral("/tests/app/window_on_display.sh"),
                  binaryDir() + QStringLiteral("/app/guias"), png},
                 std::chrono::minutes(2), setup);
  ASSERT_FALSE(run.timedOut);
  const QString& out = run.out;
  SCOPED_TRACE(out.toStdString() + run.err.toStdString());

  // Without a window manager the frame is the client area: 717 x 312, centred.
  const QRegularExpressionMatch geometry =
      QRegularExpression(QStringLiteral("(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)")).match(out);
  ASSERT_TRUE(geometry.hasMatch());
  EXPECT_EQ(geometry.captured(0), QStringLiteral("717x312+154+228"));

  // A dock finds the desktop entry by the window's class, and shows the window's icon.
  QFile entry(sourceDir() + QStringLiteral("/packaging/org.guias.Guias.desktop"));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString wmClass = QRegularExpression(QStringLiteral("(?m)^StartupWMClass=(.*)$"))
                              .match(QString::fromUtf8(entry.readAll()))
                              .captured(1);
  ASSERT_FALSE(wmClass.isEmpty());
  EXPECT_TRUE(out.contains(QStringLiteral("class: WM_CLASS(STRING) = \"guias\", \"%1\"\n").arg(wmClass)));
  EXPECT_TRUE(out.contains(QStringLiteral("icon: yes\n")));

  QImage screen(png);
  ASSERT_FALSE(screen.isNull());
  ASSERT_EQ(screen.size(), QSize(1024, 768));
  const QRect window(154, 228, 717, 312);
  EXPECT_EQ(screen.pixelColor(5, 5), screen.pixelColor(1000, 700)) << "the desktop around is bare";
  // Grid lines, titles, item texts, the radio buttons: the window is drawn, not blank.
  QSet<QRgb> colours;
  for (int y = window.top(); y <= window.bottom(); y += 2)
    for (int x = window.left(); x <= window.right(); x += 2) colours.insert(screen.pixel(x, y));
  EXPECT_GT(colours.size(), 20);
  // The grid's cells (client 12,48 .. 709,209) are lighter than the window behind them.
  EXPECT_GT(QColor(screen.pixel(154 + 300, 228 + 150)).lightness(),
            QColor(screen.pixel(154 + 5, 228 + 5)).lightness() - 1);
}

// The box the preloaded library read from the program, field by field.
QMap<QString, QString> boxShown(const QString& stderrText) {
  QMap<QString, QString> fields;
  const QString begin = QStringLiteral("box: begin\n");
  const qsizetype from = stderrText.indexOf(begin);
  const qsizetype to = stderrText.indexOf(QStringLiteral("\nbox: end"));
  if (from < 0 || to < from) return fields;
  const QString box = stderrText.mid(from + begin.size(), to - from - begin.size());
  const qsizetype text = box.indexOf(QStringLiteral("text: "));
  for (const QString& line : box.left(text).split(u'\n', Qt::SkipEmptyParts))
    fields.insert(line.section(QStringLiteral(": "), 0, 0), line.section(QStringLiteral(": "), 1));
  fields.insert(QStringLiteral("text"), box.mid(text + 6));
  return fields;
}

// An error that escapes start-up itself (here: building the main window
// fails) is shown in the "Application Error" box; once it is closed the
// program ends with exit code 1. The real executable, on Qt's offscreen platform.
TEST(Window, AnErrorEscapingStartUpShowsApplicationErrorAndEndsWithOne) {
  QTemporaryDir dir;
  ProcessSetup setup;
  QProcessEnvironment& env = setup.environment;
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("GUIAS_CONFIG"), dir.filePath(QStringLiteral("none.ini")));
  env.insert(QStringLiteral("LD_PRELOAD"), qEnvironmentVariable("GUIAS_STARTUP_FAULT"));
  // Under AddressSanitizer its runtime need not come first among the preloads.
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
  const ProcessRun run =
      runProcess(binaryDir() + QStringLiteral("/app/guias"), QStringList{}, std::chrono::minutes(1), setup);
  ASSERT_FALSE(run.timedOut) << "still running: the box was never shown, or never closed";
  const QString& err = run.err;
  SCOPED_TRACE(err.toStdString());

  EXPECT_EQ(run.exitCode, 1) << "-1: a signal ended it";
  const QMap<QString, QString> box = boxShown(err);
  ASSERT_FALSE(box.isEmpty()) << "no box was shown";
  EXPECT_EQ(box.value(QStringLiteral("caption")), QStringLiteral("Application Error"));
  EXPECT_EQ(box.value(QStringLiteral("icon")), QString::number(3)) << "QMessageBox::Critical";
  EXPECT_FALSE(box.value(QStringLiteral("buttons")).isEmpty());
  EXPECT_FALSE(box.value(QStringLiteral("buttons")).contains(u',')) << "one button";
  const QRegularExpressionMatch text =
      QRegularExpression(QStringLiteral("^Exception std::runtime_error in module guias at ([0-9A-F]{16})\\.\n"
                                        "The main window cannot be created\\.$"))
          .match(box.value(QStringLiteral("text")));
  ASSERT_TRUE(text.hasMatch()) << box.value(QStringLiteral("text")).toStdString();
  EXPECT_NE(text.captured(1).toULongLong(nullptr, 16), 0u) << "the code address that reports the error";
}

}  // namespace

}  // namespace guias

#include <gtest/gtest.h>
#include <QImage>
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
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("GUIAS_CONFIG"), ini.fileName());
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // a real X display this time
  run.setProcessEnvironment(env);
  run.start(QStringLiteral("xvfb-run"),
            {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
             sourceDir() + QStringLiteral("/tests/app/window_on_display.sh"),
             binaryDir() + QStringLiteral("/app/guias"), png});
  ASSERT_TRUE(run.waitForFinished(120000));
  const QString out = QString::fromUtf8(run.readAllStandardOutput());
  SCOPED_TRACE(out.toStdString() + QString::fromUtf8(run.readAllStandardError()).toStdString());

  // Without a window manager the frame is the client area: 717 x 312, centred.
  const QRegularExpressionMatch geometry =
      QRegularExpression(QStringLiteral("(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)")).match(out);
  ASSERT_TRUE(geometry.hasMatch());
  EXPECT_EQ(geometry.captured(0), QStringLiteral("717x312+154+228"));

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

}  // namespace

}  // namespace guias

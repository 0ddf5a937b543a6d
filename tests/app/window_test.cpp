#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString SourceDir() { return qEnvironmentVariable("GUIAS_SOURCE_DIR"); }
QString BinaryDir() { return qEnvironmentVariable("GUIAS_BINARY_DIR"); }

// The real executable on a 1024 x 768 virtual display, over a small demo database.
TEST(Window, OpensCentredOnAVirtualDisplayShowingTheItemList) {
  QTemporaryDir Dir;
  const QString Db = Dir.filePath(QStringLiteral("company.sqlite"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("python3"),
                              {SourceDir() + QStringLiteral("/scripts/make_demo_db.py"), Db, QStringLiteral("--rows"),
                               QStringLiteral("300")}),
            0);
  QFile Ini(Dir.filePath(QStringLiteral("guias.ini")));
  ASSERT_TRUE(Ini.open(QIODevice::WriteOnly));
  Ini.write(QStringLiteral("[Connection]\nDriver=SQLite\nFile=%1\n").arg(Db).toUtf8());
  Ini.close();

  const QString Png = Dir.filePath(QStringLiteral("screen.png"));
  QProcess Run;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("GUIAS_CONFIG"), Ini.fileName());
  Env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // a real X display this time
  Run.setProcessEnvironment(Env);
  Run.start(QStringLiteral("xvfb-run"),
            {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
             SourceDir() + QStringLiteral("/tests/app/window_on_display.sh"), BinaryDir() + QStringLiteral("/app/guias"),
             Png});
  ASSERT_TRUE(Run.waitForFinished(120000));
  const QString Out = QString::fromUtf8(Run.readAllStandardOutput());
  SCOPED_TRACE(Out.toStdString() + QString::fromUtf8(Run.readAllStandardError()).toStdString());

  // Without a window manager the frame is the client area: 717 x 312, centred.
  const QRegularExpressionMatch Geometry = QRegularExpression(QStringLiteral("(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)")).match(Out);
  ASSERT_TRUE(Geometry.hasMatch());
  EXPECT_EQ(Geometry.captured(0), QStringLiteral("717x312+154+228"));

  QImage Screen(Png);
  ASSERT_FALSE(Screen.isNull());
  ASSERT_EQ(Screen.size(), QSize(1024, 768));
  const QRect Window(154, 228, 717, 312);
  EXPECT_EQ(Screen.pixelColor(5, 5), Screen.pixelColor(1000, 700)) << "the desktop around is bare";
  // Grid lines, titles, item texts, the radio buttons: the window is drawn, not blank.
  QSet<QRgb> Colours;
  for (int Y = Window.top(); Y <= Window.bottom(); Y += 2)
    for (int X = Window.left(); X <= Window.right(); X += 2) Colours.insert(Screen.pixel(X, Y));
  EXPECT_GT(Colours.size(), 20);
  // The grid's cells (client 12,48 .. 709,209) are lighter than the window behind them.
  EXPECT_GT(QColor(Screen.pixel(154 + 300, 228 + 150)).lightness(), QColor(Screen.pixel(154 + 5, 228 + 5)).lightness() - 1);
}

}  // namespace

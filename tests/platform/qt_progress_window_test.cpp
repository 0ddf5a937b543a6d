/*
 * Checks QtProgressWindow against a shown, active main window: its fixed borderless layout, the
 * disabling of the main window while it is up, and how Cancel or Escape ends it. The fixture
 * creates one QApplication for the whole process. Before each test it shows and activates m_main,
 * so the progress window has a main window to centre on and disable. Each test builds its own
 * QtProgressWindow and calls start before checking visibility or the main window's state.
 */
#include "platform/qt/qt_progress_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace guias {

namespace {

class QtProgressWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // An application made earlier in the process is reused, since Qt allows only one. argc and
    // argv are static because QApplication keeps referring to them for its whole life, and the
    // application is never deleted.
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "guias-progress-tests";
    static char* argv[] = {name, nullptr};
    // The offscreen platform is set only when none is chosen, so a platform given by the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
  }

  // The main window, shown and active, as when the print button was clicked.
  void SetUp() override {
    m_main.resize(640, 480);
    m_main.show();
    QApplication::setActiveWindow(&m_main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_main));
  }

  QWidget m_main;
};

TEST_F(QtProgressWindowTest, LayoutIsTheFixedSmallBorderlessWindow) {
  QtProgressWindow progress;
  EXPECT_EQ(progress.size(), QSize(271, 101));
  EXPECT_TRUE(progress.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(progress.panel->geometry(), QRect(0, 0, 271, 101));
  EXPECT_EQ(progress.panel->frameShadow(), QFrame::Raised);
  EXPECT_EQ(progress.panel->lineWidth(), 2);
  EXPECT_EQ(progress.messageLabel->geometry(), QRect(16, 35, 237, 20));
  EXPECT_EQ(progress.messageLabel->alignment(), Qt::AlignCenter);
  EXPECT_EQ(progress.messageLabel->font().family().toStdString(), "Tahoma");
  EXPECT_EQ(progress.messageLabel->font().pixelSize(), 11);
  EXPECT_EQ(progress.bar->geometry(), QRect(16, 37, 237, 17));
  EXPECT_EQ(progress.cancelB->text().toStdString(), "Cancel");
  EXPECT_EQ(progress.cancelB->geometry(), QRect(100, 64, 75, 25));

  progress.start(QString());
  EXPECT_TRUE(progress.isVisible());
  EXPECT_FALSE(progress.bar->isVisible());
  EXPECT_TRUE(progress.cancelB->isVisible());
  EXPECT_TRUE(progress.messageLabel->text().isEmpty());
  progress.setMessage(QStringLiteral("Printing page 1"));
  EXPECT_EQ(progress.messageLabel->text().toStdString(), "Printing page 1");
  // Centred on the main window's screen.
  EXPECT_EQ(progress.geometry().center(), m_main.screen()->availableGeometry().center());
  // Showing the bar moves the message from y 35 up to 15, above the bar at y 37.
  progress.setShowBar(true);
  EXPECT_EQ(progress.messageLabel->y(), 15);
}

TEST_F(QtProgressWindowTest, MainWindowIsDisabledWhileTheWindowIsUp) {
  {
    QtProgressWindow progress;
    progress.start(QString());
    EXPECT_FALSE(m_main.isEnabled());
    progress.finish();
    EXPECT_TRUE(m_main.isEnabled());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.terminated());
  }
  {
    // The main window must be enabled again when a started window is destroyed without finish,
    // which is checked after the block ends.
    QtProgressWindow progress;
    progress.start(QString());
    EXPECT_FALSE(m_main.isEnabled());
  }
  EXPECT_TRUE(m_main.isEnabled());
}

TEST_F(QtProgressWindowTest, CancelOrEscapeMarksTheWindowAndHidesIt) {
  // Each pass uses a fresh window, once clicking Cancel and once pressing Escape.
  for (const bool byKey : {false, true}) {
    QtProgressWindow progress;
    progress.start(QString());
    if (byKey)
      QTest::keyClick(&progress, Qt::Key_Escape);
    else
      QTest::mouseClick(progress.cancelB, Qt::LeftButton);
    EXPECT_TRUE(progress.terminated()) << (byKey ? "Esc" : "Cancel");
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(m_main.isEnabled());
  }
}

}  // namespace

}  // namespace guias

#include "platform/qt/qt_progress_window.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class QtProgressWindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance()) return;
    static int Argc = 1;
    static char Name[] = "guias-progress-tests";
    static char* Argv[] = {Name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(Argc, Argv);
  }

  // The main window, shown and active, as when the print button was clicked.
  void SetUp() override {
    Main.resize(640, 480);
    Main.show();
    QApplication::setActiveWindow(&Main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main));
  }

  QWidget Main;
};

TEST_F(QtProgressWindowTest, LayoutIsTheFixedSmallBorderlessWindow) {
  TfrxProgress Progress;
  EXPECT_EQ(Progress.size(), QSize(271, 101));
  EXPECT_TRUE(Progress.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(Progress.Panel->geometry(), QRect(0, 0, 271, 101));
  EXPECT_EQ(Progress.Panel->frameShadow(), QFrame::Raised);
  EXPECT_EQ(Progress.Panel->lineWidth(), 2);
  EXPECT_EQ(Progress.LMessage->geometry(), QRect(16, 35, 237, 20));
  EXPECT_EQ(Progress.LMessage->alignment(), Qt::AlignCenter);
  EXPECT_EQ(Progress.LMessage->font().family().toStdString(), "Tahoma");
  EXPECT_EQ(Progress.LMessage->font().pixelSize(), 11);
  EXPECT_EQ(Progress.Bar->geometry(), QRect(16, 37, 237, 17));
  EXPECT_EQ(Progress.CancelB->text().toStdString(), "Cancel");
  EXPECT_EQ(Progress.CancelB->geometry(), QRect(100, 64, 75, 25));

  Progress.Start(QString());
  EXPECT_TRUE(Progress.isVisible());
  EXPECT_FALSE(Progress.Bar->isVisible());
  EXPECT_TRUE(Progress.CancelB->isVisible());
  EXPECT_TRUE(Progress.LMessage->text().isEmpty());
  Progress.SetMessage(QStringLiteral("Printing page 1"));
  EXPECT_EQ(Progress.LMessage->text().toStdString(), "Printing page 1");
  // Centred on the main window's screen.
  EXPECT_EQ(Progress.geometry().center(), Main.screen()->availableGeometry().center());
  Progress.SetShowBar(true);
  EXPECT_EQ(Progress.LMessage->y(), 15);
}

TEST_F(QtProgressWindowTest, MainWindowIsDisabledWhileTheWindowIsUp) {
  {
    TfrxProgress Progress;
    Progress.Start(QString());
    EXPECT_FALSE(Main.isEnabled());
    Progress.Hide();
    EXPECT_TRUE(Main.isEnabled());
    EXPECT_FALSE(Progress.isVisible());
    EXPECT_FALSE(Progress.Terminated());
  }
  {
    TfrxProgress Progress;
    Progress.Start(QString());
    EXPECT_FALSE(Main.isEnabled());
  }
  EXPECT_TRUE(Main.isEnabled());
}

TEST_F(QtProgressWindowTest, CancelOrEscapeMarksTheWindowAndHidesIt) {
  for (const bool ByKey : {false, true}) {
    TfrxProgress Progress;
    Progress.Start(QString());
    if (ByKey)
      QTest::keyClick(&Progress, Qt::Key_Escape);
    else
      QTest::mouseClick(Progress.CancelB, Qt::LeftButton);
    EXPECT_TRUE(Progress.Terminated()) << (ByKey ? "Esc" : "Cancel");
    EXPECT_FALSE(Progress.isVisible());
    EXPECT_TRUE(Main.isEnabled());
  }
}

}  // namespace

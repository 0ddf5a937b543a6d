#include "platform/qt/qt_progress_window.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

TfrxProgress::TfrxProgress() : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
  setFixedSize(271, 101);
  Panel = new QFrame(this);
  Panel->setGeometry(0, 0, 271, 101);
  Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel->setLineWidth(2);

  LMessage = new QLabel(Panel);
  LMessage->setGeometry(16, 35, 237, 20);
  LMessage->setAlignment(Qt::AlignCenter);
  QFont Tahoma(QStringLiteral("Tahoma"));
  Tahoma.setPixelSize(11);
  LMessage->setFont(Tahoma);

  Bar = new QProgressBar(Panel);
  Bar->setGeometry(16, 37, 237, 17);
  Bar->setTextVisible(false);
  Bar->hide();

  CancelB = new QPushButton(QStringLiteral("Cancel"), Panel);
  CancelB->setGeometry(100, 64, 75, 25);
  CancelB->setDefault(true);
  connect(CancelB, &QPushButton::clicked, this, [this] { CancelBClick(); });
}

TfrxProgress::~TfrxProgress() { EnableDisabledWindow(); }

void TfrxProgress::Start(const QString& Message) {
  FTerminated = false;
  SetShowBar(false);
  CancelB->show();
  LMessage->setText(Message);
  // The window active now (the main window) waits until printing is over.
  QWidget* Active = QApplication::activeWindow();
  if (Active && Active != this && Active->isEnabled()) {
    FDisabledWindow = Active;
    Active->setEnabled(false);
  }
  PlaceOnScreen();
  show();
  raise();
  activateWindow();
  CancelB->setFocus();
}

void TfrxProgress::SetMessage(const QString& Message) { LMessage->setText(Message); }

void TfrxProgress::Hide() {
  hide();
  EnableDisabledWindow();
}

void TfrxProgress::SetShowBar(bool Show) {
  Bar->setVisible(Show);
  LMessage->move(16, Show ? 15 : 35);
}

void TfrxProgress::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape && CancelB->isVisible()) {
    CancelB->click();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TfrxProgress::CancelBClick() {
  FTerminated = true;
  Hide();
}

void TfrxProgress::EnableDisabledWindow() {
  if (FDisabledWindow) FDisabledWindow->setEnabled(true);
  FDisabledWindow.clear();
}

// Centred on the screen, and kept whole on the screen of the window it waits for.
void TfrxProgress::PlaceOnScreen() {
  QScreen* Screen = FDisabledWindow ? FDisabledWindow->screen() : QGuiApplication::primaryScreen();
  if (!Screen) return;
  const QRect Area = Screen->availableGeometry();
  QRect Frame(QPoint(0, 0), size());
  Frame.moveCenter(Area.center());
  Frame.moveRight(qMin(Frame.right(), Area.right()));
  Frame.moveBottom(qMin(Frame.bottom(), Area.bottom()));
  Frame.moveLeft(qMax(Frame.left(), Area.left()));
  Frame.moveTop(qMax(Frame.top(), Area.top()));
  move(Frame.topLeft());
}

std::unique_ptr<TProgressWindow> TQtProgressWindows::Create() { return std::make_unique<TfrxProgress>(); }

/*
 * A frameless, fixed-size dialog shows a message, an optional progress bar and a Cancel button
 * while printing runs. start resets the cancelled flag, disables the window active at that moment
 * and centres itself on that window's screen. Cancel, or Escape while Cancel is visible, sets the
 * cancelled flag and finishes. finish hides the dialog and enables the disabled window again, and
 * the destructor does the same.
 */
#include "platform/qt/qt_progress_window.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace guias {

QtProgressWindow::QtProgressWindow() : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
  setFixedSize(271, 101);
  panel = new QFrame(this);
  panel->setGeometry(0, 0, 271, 101);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);

  messageLabel = new QLabel(panel);
  messageLabel->setGeometry(16, 35, 237, 20);
  messageLabel->setAlignment(Qt::AlignCenter);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  messageLabel->setFont(tahoma);

  bar = new QProgressBar(panel);
  // The bar sits where the label rests when the bar is hidden; setShowBar moves the label up to 15
  // while the bar shows.
  bar->setGeometry(16, 37, 237, 17);
  bar->setTextVisible(false);
  bar->hide();

  cancelB = new QPushButton(QStringLiteral("Cancel"), panel);
  cancelB->setGeometry(100, 64, 75, 25);
  cancelB->setDefault(true);
  connect(cancelB, &QPushButton::clicked, this, [this] { cancelBClick(); });
}

// A window dropped without finish still enables the window that start disabled.
QtProgressWindow::~QtProgressWindow() { enableDisabledWindow(); }

void QtProgressWindow::start(const QString& message) {
  // A window reused after a cancel starts uncancelled.
  m_terminated = false;
  setShowBar(false);
  cancelB->show();
  messageLabel->setText(message);
  // The window active now (the main window) waits until printing is over.
  QWidget* active = QApplication::activeWindow();
  // Only an enabled window other than this one is disabled and remembered, so no window this did
  // not disable is enabled later.
  if (active && active != this && active->isEnabled()) {
    m_disabledWindow = active;
    active->setEnabled(false);
  }
  placeOnScreen();
  show();
  raise();
  activateWindow();
  cancelB->setFocus();
}

void QtProgressWindow::setMessage(const QString& message) { messageLabel->setText(message); }

void QtProgressWindow::finish() {
  hide();
  enableDisabledWindow();
}

void QtProgressWindow::setShowBar(bool show) {
  bar->setVisible(show);
  messageLabel->move(16, show ? 15 : 35);
}

void QtProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && cancelB->isVisible()) {
    cancelB->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void QtProgressWindow::cancelBClick() {
  m_terminated = true;
  finish();
}

void QtProgressWindow::enableDisabledWindow() {
  if (m_disabledWindow) m_disabledWindow->setEnabled(true);
  // Cleared so that finish followed by the destructor enables the window only once.
  m_disabledWindow.clear();
}

// Centred on the screen, and kept whole on the screen of the window it waits for.
void QtProgressWindow::placeOnScreen() {
  // Without a screen the window keeps its position.
  QScreen* screen = m_disabledWindow ? m_disabledWindow->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(area.center());
  // Right and bottom are clamped before left and top, so a frame larger than the area keeps its
  // top-left corner inside it: a 271-pixel frame in a 200-pixel area starts at the area's left
  // edge.
  frame.moveRight(qMin(frame.right(), area.right()));
  frame.moveBottom(qMin(frame.bottom(), area.bottom()));
  frame.moveLeft(qMax(frame.left(), area.left()));
  frame.moveTop(qMax(frame.top(), area.top()));
  move(frame.topLeft());
}

std::unique_ptr<ProgressWindow> QtProgressWindows::create() { return std::make_unique<QtProgressWindow>(); }

}  // namespace guias

// Loaded into the real guias executable with LD_PRELOAD by the window's
// start-up test. It stands in for QWidget::setWindowTitle, which the main
// window calls first thing while it is being built: for the main window's
// title it throws, so an error escapes start-up as when the window cannot be
// created; every other title goes to Qt's own function. Before throwing it
// starts watching for the box the program shows: once the box is up, its
// caption, text, icon and buttons go to stderr between "box:" lines, and its
// OK button is pressed, as a user would.
#include <dlfcn.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <stdexcept>

namespace {

void report(const QMessageBox& box) {
  QStringList buttons;
  for (const QAbstractButton* button : box.buttons()) buttons << button->text();
  const QString lines = QStringLiteral("box: begin\ncaption: %1\nicon: %2\nbuttons: %3\ntext: %4\nbox: end\n")
                            .arg(box.windowTitle())
                            .arg(static_cast<int>(box.icon()))
                            .arg(buttons.join(u','), box.text());
  std::fputs(lines.toUtf8().constData(), stderr);
  std::fflush(stderr);
}

// Polls from the event loop that the box's exec() runs.
void watchForTheBox() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    timer->stop();
    report(*box);
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
  });
  timer->start(20);
}

}  // namespace

void QWidget::setWindowTitle(const QString& title) {
  using Real = void (*)(QWidget*, const QString&);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN7QWidget14setWindowTitleERK7QString"));
  if (title == QStringLiteral("Impresión de Guias desde SAP")) {
    watchForTheBox();
    throw std::runtime_error("The main window cannot be created");
  }
  real(this, title);
}

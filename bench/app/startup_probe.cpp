// Loaded into the real guias executable with LD_PRELOAD by startup.sh (and by
// bench/cli/guias_copies_bench). When the main window first paints on the
// display it notes the time, chooses the search mode named by GUIAS_PROBE_MODE
// (a radio button's name; none keeps the window's own mode) and types
// GUIAS_PROBE_TEXT into the search box as a user would; when the search has
// been answered it notes the time again and closes the window. The times go to
// stderr as "probe: <event> <seconds>", seconds of CLOCK_MONOTONIC, for the
// script to set against the process's start; "shown_cpu" and "search_cpu" are
// the window thread's CPU seconds until the window painted and in the search.
//
// With GUIAS_PROBE_COPIES=N it prints instead of searching: once the window
// has painted it types N into the copies box and clicks "Imprimir" at the
// button's place on the display with the X test extension (libXtst, loaded at
// run time; without it, a mouse press and release sent to the button at its
// centre). It notes "clicked" when the click has been sent, "printed" when the
// window has taken the print back (the copies box shows 1 again), and the
// process's CPU seconds at both ("clicked_cpu", "printed_cpu"), then closes the
// window. A print that has not come back in two minutes ends the process with
// status 3.
#include <dlfcn.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double now() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return time.tv_sec + time.tv_nsec / 1e9;
}

// Seconds of CPU the calling thread has used.
double threadCpu() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return time.tv_sec + time.tv_nsec / 1e9;
}

double processCpu() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return time.tv_sec + time.tv_nsec / 1e9;
}

void note(const char* event, double seconds = now()) {
  std::fprintf(stderr, "probe: %s %.6f\n", event, seconds);
  std::fflush(stderr);
}

void typeInto(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
  }
}

// A left click at Place (global coordinates) on the display through the X
// test extension, as the X server's own pointer; false when libX11 or libXtst
// cannot be loaded or the display cannot be opened.
bool clickOnDisplay(QPoint place) {
  using Display = void;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
  void* xtst = x11 ? dlopen("libXtst.so.6", RTLD_NOW) : nullptr;
  if (!xtst) return false;
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
  auto sync = reinterpret_cast<int (*)(Display*, int)>(dlsym(x11, "XSync"));
  auto move = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(dlsym(xtst, "XTestFakeMotionEvent"));
  auto button = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeButtonEvent"));
  if (!open || !flush || !sync || !move || !button) return false;
  Display* display = open(nullptr);
  if (!display) return false;
  move(display, -1, place.x(), place.y(), 0);
  sync(display, 0);
  button(display, 1, 1, 0);
  button(display, 1, 0, 0);
  flush(display);  // the display stays open: closing it could race the events
  return true;
}

// The same click sent to Button itself, at its centre, when there is no X test extension.
void clickInProcess(QWidget* button) {
  const QPointF centre = QRectF(button->rect()).center();
  const QPointF global = button->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(button, &press);
  QCoreApplication::sendEvent(button, &release);
}

class Probe : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (m_window || event->type() != QEvent::Paint || object->objectName() != QStringLiteral("Form1")) return false;
    m_window = static_cast<QWidget*>(object);
    note("shown");
    note("shown_cpu", threadCpu());  // the window thread's, from the start of the process
    if (qEnvironmentVariableIsSet("GUIAS_PROBE_COPIES"))
      QTimer::singleShot(0, this, [this] { print(); });
    else
      QTimer::singleShot(0, this, [this] { search(); });
    return false;
  }

 private:
  // The search step runs inside the keystroke's handling, so the answer is
  // there when the key event returns, whether a row matched or not.
  void search() {
    const QString mode = qEnvironmentVariable("GUIAS_PROBE_MODE");
    if (!mode.isEmpty())
      if (auto* button = m_window->findChild<QRadioButton*>(mode)) button->click();
    auto* edit = m_window->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    const QString text = qEnvironmentVariable("GUIAS_PROBE_TEXT", QStringLiteral("8"));
    note("typing");
    const double cpu = threadCpu();
    typeInto(edit, text);
    note("answered");
    note("search_cpu", threadCpu() - cpu);
    // Once the grid has painted the answer.
    QTimer::singleShot(0, m_window, [this] { m_window->close(); });
  }

  // The copies typed over the box's "1", then a click on "Imprimir"; the
  // window resets the box to "1" once the print has come back.
  void print() {
    auto* copies = m_window->findChild<QLineEdit*>(QStringLiteral("Edit2"));
    auto* button = m_window->findChild<QAbstractButton*>(QStringLiteral("Button1"));
    if (!copies || !button) {
      note("no_controls");
      std::_Exit(3);
    }
    copies->setFocus();
    copies->selectAll();
    typeInto(copies, qEnvironmentVariable("GUIAS_PROBE_COPIES"));
    connect(copies, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (text != QStringLiteral("1")) return;
      note("printed");
      note("printed_cpu", processCpu());
      QTimer::singleShot(0, m_window, [this] { m_window->close(); });
    });
    QTimer::singleShot(120000, this, [] {
      note("timeout");
      std::_Exit(3);
    });
    const QPoint place = button->mapToGlobal(button->rect().center());
    const double cpu = processCpu();
    if (clickOnDisplay(place)) {
      note("clicked");  // the click is on its way to the window
    } else {
      note("in_process_click");
      note("clicked");
      clickInProcess(button);  // the print runs inside this call
    }
    note("clicked_cpu", cpu);
  }

  QWidget* m_window = nullptr;
};

void installProbe() {
  note("application");
  qApp->installEventFilter(new Probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

// Loaded into the real guias executable with LD_PRELOAD by startup.sh. When
// the main window first paints on the display it notes the time, chooses the
// search mode named by GUIAS_PROBE_MODE (a radio button's name; none keeps the
// window's own mode) and types GUIAS_PROBE_TEXT into the search box as a user
// would; when the search has been answered it notes the time again and
// closes the window. The times go to stderr as "probe: <event> <seconds>",
// seconds of CLOCK_MONOTONIC, for the script to set against the process's
// start; "shown_cpu" and "search_cpu" are the window thread's CPU seconds
// until the window painted and in the search.
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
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

void note(const char* event, double seconds = now()) {
  std::fprintf(stderr, "probe: %s %.6f\n", event, seconds);
  std::fflush(stderr);
}

class Probe : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (m_window || event->type() != QEvent::Paint || object->objectName() != QStringLiteral("Form1")) return false;
    m_window = static_cast<QWidget*>(object);
    note("shown");
    note("shown_cpu", threadCpu());  // the window thread's, from the start of the process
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
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &press);
      QCoreApplication::sendEvent(edit, &release);
    }
    note("answered");
    note("search_cpu", threadCpu() - cpu);
    // Once the grid has painted the answer.
    QTimer::singleShot(0, m_window, [this] { m_window->close(); });
  }

  QWidget* m_window = nullptr;
};

void installProbe() {
  note("application");
  qApp->installEventFilter(new Probe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

#include "app/application.h"

#include "app/qt_translations.h"
#include "platform/error_text.h"
#include "platform/message_box_service.h"
#include "platform/qt/qt_message_box.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QTranslator>

namespace guias {

namespace {

// The window is laid out for Tahoma. Where it is not installed, Wine's
// metric-compatible Tahoma is used when present, else the Arial-metric
// Liberation Sans, which is closer to Tahoma's widths than the usual fallback.
void provideTahoma() {
  if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return;
  bool loaded = false;
  for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
    if (QFileInfo::exists(QLatin1String(file)))
      loaded = QFontDatabase::addApplicationFont(QLatin1String(file)) >= 0 || loaded;
  if (!loaded) QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
}

// Docks and task bars match the window to the desktop entry by these: the
// icon from the desktop's theme (where the package installs it), else the copy
// built into the program; the entry's name for Wayland, whose window class it is.
void showDesktopIdentity() {
  QGuiApplication::setDesktopFileName(QStringLiteral("org.guias.Guias"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("org.guias.Guias"), QIcon(QStringLiteral(":/icons/org.guias.Guias.svg"))));
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), m_ownBox(std::make_unique<QtMessageBox>()), m_errorBox(m_ownBox.get()) {
  applicationTitle();
  showDesktopIdentity();
  provideTahoma();
  m_qtTranslations = loadQtTranslations(QLocale::system());
  if (m_qtTranslations) installTranslator(m_qtTranslations.get());
}

Application::~Application() = default;

void Application::setErrorBox(MessageBoxService* box) { m_errorBox = box ? box : m_ownBox.get(); }

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    showException(errorBox(), std::current_exception());
    return false;
  }
}

void Application::showApplicationError(std::exception_ptr error, const void* address) const {
  const QString moduleName = QFileInfo(applicationFilePath()).fileName();
  errorBox().show(QStringLiteral("Application Error"),
                    applicationErrorText(exceptionKind(error), moduleName, address, innermostMessage(error)),
                    MessageIcon::Error);
}

QString titleFromExecutable(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const QString stem = name.left(name.indexOf(u'.'));
  return stem.left(1) + stem.mid(1).toLower();
}

const QString& applicationTitle() {
  static const QString title = titleFromExecutable(QCoreApplication::applicationFilePath());
  return title;
}

void showException(MessageBoxService& box, std::exception_ptr error) {
  box.show(applicationTitle(), errorBoxText(error), MessageIcon::Error);
}

void dispatch(MessageBoxService& box, const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    showException(box, std::current_exception());
  }
}

}  // namespace guias

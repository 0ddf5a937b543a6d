#include "app/application.h"

#include "app/error_box.h"
#include "platform/message_box.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

namespace {

// The window is laid out for Tahoma. Where it is not installed, Wine's
// metric-compatible Tahoma is used when present, else the Arial-metric
// Liberation Sans, which is closer to Tahoma's widths than the usual fallback.
void ProvideTahoma() {
  if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return;
  bool Loaded = false;
  for (const char* File : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
    if (QFileInfo::exists(QLatin1String(File)))
      Loaded = QFontDatabase::addApplicationFont(QLatin1String(File)) >= 0 || Loaded;
  if (!Loaded) QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
}

}  // namespace

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {
  ApplicationTitle();
  ProvideTahoma();
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (...) {
    ShowException(std::current_exception());
    return false;
  }
}

void TApplication::ShowApplicationError(std::exception_ptr Error, const void* Address) const {
  const QString Module = QFileInfo(applicationFilePath()).fileName();
  MessageBox().Show(QStringLiteral("Application Error"),
                    ApplicationErrorText(ExceptionKind(Error), Module, Address, InnermostMessage(Error)),
                    TMsgIcon::miError);
}

QString TitleFromExecutable(const QString& Path) {
  const QString Name = QFileInfo(Path).fileName();
  const QString Stem = Name.left(Name.indexOf(u'.'));
  return Stem.left(1) + Stem.mid(1).toLower();
}

const QString& ApplicationTitle() {
  static const QString Title = TitleFromExecutable(QCoreApplication::applicationFilePath());
  return Title;
}

void ShowException(std::exception_ptr Error) {
  MessageBox().Show(ApplicationTitle(), ErrorBoxText(Error), TMsgIcon::miError);
}

void Dispatch(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (...) {
    ShowException(std::current_exception());
  }
}

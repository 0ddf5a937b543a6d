#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QTranslator;

namespace guias {

// The application: its title, and the one place where errors that escape an
// event handler are caught and shown.
class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // Catches whatever an event handler lets escape, shows it, and goes on with the next event.
  bool notify(QObject* receiver, QEvent* event) override;

  // The box for an error that escapes start-up itself: "Application Error", with the
  // error's kind, this executable's name and Address (the code address that reports it).
  void showApplicationError(std::exception_ptr error, const void* address) const;

 private:
  std::unique_ptr<QTranslator> m_qtTranslations;
};

// The title every error box carries: the executable's file name without its
// directory, cut at its first ".", all but the first character in lower case.
QString titleFromExecutable(const QString& path);
// This process's title, derived once from its executable.
const QString& applicationTitle();

// Shows Error in the error box: its message by the full-stop rule, the
// application title, the error icon, one OK button.
void showException(std::exception_ptr error);

// Runs Handler as the event dispatch runs every handler: an error escaping it is
// shown with showException and goes no further.
void dispatch(const std::function<void()>& handler);

}  // namespace guias

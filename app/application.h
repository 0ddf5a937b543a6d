#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QTranslator;

namespace guias {

class MessageBoxService;

// The application: its title, and the one place where errors that escape an
// event handler are caught and shown.
class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // Catches whatever an event handler lets escape, shows it in the error box, and goes on with the next event.
  bool notify(QObject* receiver, QEvent* event) override;

  // The box errors are shown in: a QMessageBox until another is given.
  MessageBoxService& errorBox() const { return *m_errorBox; }
  // Box (not owned; null gives the QMessageBox back) becomes the error box.
  void setErrorBox(MessageBoxService* box);

  // The box for an error that escapes start-up itself: "Application Error", with the
  // error's kind, this executable's name and Address (the code address that reports it).
  void showApplicationError(std::exception_ptr error, const void* address) const;

 private:
  std::unique_ptr<QTranslator> m_qtTranslations;
  std::unique_ptr<MessageBoxService> m_ownBox;
  MessageBoxService* m_errorBox;
};

// The title every error box carries: the executable's file name without its
// directory, cut at its first ".", all but the first character in lower case.
QString titleFromExecutable(const QString& path);
// This process's title, derived once from its executable.
const QString& applicationTitle();

// Shows Error in Box: its message by the full-stop rule, the application
// title, the error icon, one OK button.
void showException(MessageBoxService& box, std::exception_ptr error);

// Runs Handler as the event dispatch runs every handler: an error escaping it is
// shown in Box with showException and goes no further.
void dispatch(MessageBoxService& box, const std::function<void()>& handler);

}  // namespace guias

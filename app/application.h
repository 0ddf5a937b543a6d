#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

// The application: its title, and the one place where errors that escape an
// event handler are caught and shown.
class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int& Argc, char** Argv);

  // Catches whatever an event handler lets escape, shows it, and goes on with the next event.
  bool notify(QObject* Receiver, QEvent* Event) override;

  // The box for an error that escapes start-up itself: "Application Error", with the
  // error's kind, this executable's name and Address (the code address that reports it).
  void ShowApplicationError(std::exception_ptr Error, const void* Address) const;
};

// The title every error box carries: the executable's file name without its
// directory, cut at its first ".", all but the first character in lower case.
QString TitleFromExecutable(const QString& Path);
// This process's title, derived once from its executable.
const QString& ApplicationTitle();

// Shows Error in the error box: its message by the full-stop rule, the
// application title, the error icon, one OK button.
void ShowException(std::exception_ptr Error);

// Runs Handler as the event dispatch runs every handler: an error escaping it is
// shown with ShowException and goes no further.
void Dispatch(const std::function<void()>& Handler);

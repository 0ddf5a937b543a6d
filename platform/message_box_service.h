#pragma once

#include <QString>

namespace guias {

// What the system asks of a modal message box: a caption, a text, an icon and
// a single OK button. The window uses a QMessageBox; tests and the headless
// command install their own.
enum class MessageIcon { Error, Warning, Information };

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual void show(const QString& caption, const QString& text, MessageIcon icon) = 0;
};

// The process-wide box every layer reports through. Until one is installed,
// messages go to standard error.
MessageBoxService& messageBox();
// Installs Box (not owned; nullptr restores the standard-error box) and returns the previous one.
MessageBoxService* setMessageBox(MessageBoxService* box);

}  // namespace guias

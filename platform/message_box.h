#pragma once

#include <QString>

// What the system asks of a modal message box: a caption, a text, an icon and
// a single OK button. The window uses a QMessageBox; tests and the headless
// command install their own.
enum class TMsgIcon { miError, miWarning, miInformation };

class TMessageBox {
public:
  virtual ~TMessageBox() = default;
  virtual void Show(const QString& Caption, const QString& Text, TMsgIcon Icon) = 0;
};

// The process-wide box every layer reports through. Until one is installed,
// messages go to standard error.
TMessageBox& MessageBox();
// Installs Box (not owned; nullptr restores the standard-error box) and returns the previous one.
TMessageBox* SetMessageBox(TMessageBox* Box);

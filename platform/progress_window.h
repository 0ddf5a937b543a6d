#pragma once

#include <QString>
#include <memory>

// The small window that stays up while pages print: a message, a bar (hidden
// while printing) and a Cancel button. While it is shown, the window that was
// active when it appeared is disabled, so nothing else can start meanwhile.
class TProgressWindow {
public:
  virtual ~TProgressWindow() = default;
  // Shows the window with Message, the Cancel button and no bar.
  virtual void Start(const QString& Message) = 0;
  virtual void SetMessage(const QString& Message) = 0;
  // Cancel (or Esc) has been pressed; the window has hidden itself.
  virtual bool Terminated() const = 0;
  // Hides the window and enables the window it disabled.
  virtual void Hide() = 0;
};

// Makes progress windows: the application installs the Qt one; without it
// printing shows no window and is never cancelled.
class TProgressWindows {
public:
  virtual ~TProgressWindows() = default;
  virtual std::unique_ptr<TProgressWindow> Create() = 0;
};

TProgressWindows& ProgressWindows();
// Installs Windows (not owned; nullptr restores the windowless one) and returns the previous one.
TProgressWindows* SetProgressWindows(TProgressWindows* Windows);

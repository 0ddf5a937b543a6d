#pragma once

#include <QString>
#include <memory>

namespace guias {

// The small window that stays up while pages print: a message, a bar (hidden
// while printing) and a Cancel button. While it is shown, the window that was
// active when it appeared is disabled, so nothing else can start meanwhile.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  // Shows the window with Message, the Cancel button and no bar.
  virtual void start(const QString& message) = 0;
  virtual void setMessage(const QString& message) = 0;
  // Cancel (or Esc) has been pressed; the window has hidden itself.
  virtual bool terminated() const = 0;
  // Hides the window and enables the window it disabled.
  virtual void finish() = 0;
};

// Makes progress windows: the window's are Qt ones.
class ProgressWindows {
 public:
  virtual ~ProgressWindows() = default;
  virtual std::unique_ptr<ProgressWindow> create() = 0;
};

// For a program without a window: its windows show nothing and are never cancelled.
class NoProgressWindows final : public ProgressWindows {
 public:
  std::unique_ptr<ProgressWindow> create() override;
};

}  // namespace guias

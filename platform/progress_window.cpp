#include "platform/progress_window.h"

namespace guias {

namespace {

class NoProgressWindow final : public ProgressWindow {
 public:
  void start(const QString&) override {}
  void setMessage(const QString&) override {}
  bool terminated() const override { return false; }
  void finish() override {}
};

class NoProgressWindows final : public ProgressWindows {
 public:
  std::unique_ptr<ProgressWindow> create() override { return std::make_unique<NoProgressWindow>(); }
};

NoProgressWindows noProgressWindows;
ProgressWindows* current = &noProgressWindows;

}  // namespace

ProgressWindows& progressWindows() { return *current; }

ProgressWindows* setProgressWindows(ProgressWindows* windows) {
  ProgressWindows* previous = current == &noProgressWindows ? nullptr : current;
  current = windows ? windows : &noProgressWindows;
  return previous;
}

}  // namespace guias

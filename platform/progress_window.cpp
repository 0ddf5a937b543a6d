#include "platform/progress_window.h"

namespace {

class TNoProgressWindow final : public TProgressWindow {
public:
  void Start(const QString&) override {}
  void SetMessage(const QString&) override {}
  bool Terminated() const override { return false; }
  void Hide() override {}
};

class TNoProgressWindows final : public TProgressWindows {
public:
  std::unique_ptr<TProgressWindow> Create() override { return std::make_unique<TNoProgressWindow>(); }
};

TNoProgressWindows NoProgressWindows;
TProgressWindows* Current = &NoProgressWindows;

}  // namespace

TProgressWindows& ProgressWindows() { return *Current; }

TProgressWindows* SetProgressWindows(TProgressWindows* Windows) {
  TProgressWindows* Previous = Current == &NoProgressWindows ? nullptr : Current;
  Current = Windows ? Windows : &NoProgressWindows;
  return Previous;
}

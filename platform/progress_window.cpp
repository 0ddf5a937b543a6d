/*
 * Windows from the windowless factory ignore every message and never report a cancel, so a print
 * loop polling terminated() runs to its end.
 */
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

}  // namespace

std::unique_ptr<ProgressWindow> NoProgressWindows::create() { return std::make_unique<NoProgressWindow>(); }

}  // namespace guias

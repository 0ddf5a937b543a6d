/*
 * Each window the factory makes writes its calls into the owner's one shared list, bumps the
 * owner's created and alive counts, and becomes the newest window the test can cancel. Cancelling
 * marks the window terminated and hides it, and a later start clears the mark again. messages()
 * filters the shared log back into the shown texts.
 */
#include "tests/support/recording_progress_window.h"

namespace guias {

class RecordingProgressWindows::Window final : public ProgressWindow {
 public:
  explicit Window(RecordingProgressWindows& owner) : m_owner(owner) {
    m_owner.m_calls << QStringLiteral("create");
    ++m_owner.m_created;
    ++m_owner.m_alive;
    m_owner.m_newest = this;
  }
  ~Window() override {
    m_owner.m_calls << QStringLiteral("destroy");
    --m_owner.m_alive;
    // The pointer is cleared only when this window is the newest. An older window dying leaves it
    // alone. Once the newest dies, pressCancel finds no window even if older ones still live.
    if (m_owner.m_newest == this) m_owner.m_newest = nullptr;
  }

  void start(const QString& message) override {
    m_owner.m_calls << QStringLiteral("start ") + message;
    // A window is reusable: starting it again after a cancel makes terminated() false until the
    // next press.
    m_terminated = false;
  }
  void setMessage(const QString& message) override { m_owner.m_calls << QStringLiteral("message ") + message; }
  bool terminated() const override { return m_terminated; }
  void finish() override { m_owner.m_calls << QStringLiteral("hide"); }

  void pressCancel() {
    m_owner.m_calls << QStringLiteral("cancel");
    m_terminated = true;
    finish();
  }

 private:
  RecordingProgressWindows& m_owner;
  bool m_terminated = false;
};

std::unique_ptr<ProgressWindow> RecordingProgressWindows::create() { return std::make_unique<Window>(*this); }

QStringList RecordingProgressWindows::messages() const {
  QStringList result;
  for (const QString& call : m_calls)
    if (call.startsWith(QStringLiteral("message "))) result << call.mid(8);
  return result;
}

bool RecordingProgressWindows::pressCancel() {
  if (!m_newest) return false;
  m_newest->pressCancel();
  return true;
}

}  // namespace guias

#pragma once

#include "platform/progress_window.h"

#include <QStringList>
#include <memory>

namespace guias {

// Progress windows that show nothing and remember every call of every window
// made, in order: "create", "start <message>", "message <message>", "hide",
// "destroy". The test plays the user: pressCancel on the window that is up.
class RecordingProgressWindows final : public ProgressWindows {
 public:
  std::unique_ptr<ProgressWindow> create() override;

  const QStringList& calls() const { return m_calls; }
  // The messages shown, in order, over all windows.
  QStringList messages() const;
  int created() const { return m_created; }
  // Windows made and not yet destroyed.
  int alive() const { return m_alive; }
  // Presses Cancel on the newest window still alive; false when there is none.
  bool pressCancel();

 private:
  class Window;
  friend class Window;

  QStringList m_calls;
  int m_created = 0;
  int m_alive = 0;
  Window* m_newest = nullptr;
};

}  // namespace guias

#pragma once

#include "platform/event_pump.h"

#include <functional>

namespace guias {

// An event pump that counts the pauses long operations make for the window
// (the fill, the print loop) and lets the test act at one of them through
// onCall. Give it to whatever pauses (a print context, an engine).
class CountingPump final : public EventPump {
 public:
  // Whether a pause also delivers Qt's pending events, as the window's pump does.
  enum class QtEvents { Left, Processed };

  explicit CountingPump(QtEvents events = QtEvents::Left) : m_events(events) {}
  void processMessages() override;

  int calls = 0;
  std::function<void(int call)> onCall;

 private:
  QtEvents m_events;
};

}  // namespace guias

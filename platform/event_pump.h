#pragma once

namespace guias {

// Lets long operations (the fill, the print loop, a wait on the print system)
// hand control to the window for pending messages at fixed points.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void processMessages() = 0;
};

// The pump of a program without a window: it does nothing.
class IdleEventPump final : public EventPump {
 public:
  void processMessages() override {}
};

}  // namespace guias

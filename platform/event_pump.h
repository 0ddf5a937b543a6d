#pragma once

namespace guias {

// Lets long operations (the fill, the print loop) hand control to the window
// for pending messages at fixed points. Without a window it does nothing.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void processMessages() = 0;
};

EventPump& eventPump();
// Installs Pump (not owned; nullptr restores the do-nothing pump) and returns the previous one.
EventPump* setEventPump(EventPump* pump);

// Shorthand for eventPump().processMessages().
void processMessages();

}  // namespace guias

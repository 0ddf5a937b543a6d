#pragma once

// Lets long operations (the fill, the print loop) hand control to the window
// for pending messages at fixed points. Without a window it does nothing.
class TEventPump {
public:
  virtual ~TEventPump() = default;
  virtual void ProcessMessages() = 0;
};

TEventPump& EventPump();
// Installs Pump (not owned; nullptr restores the do-nothing pump) and returns the previous one.
TEventPump* SetEventPump(TEventPump* Pump);

// Shorthand for EventPump().ProcessMessages().
void ProcessMessages();

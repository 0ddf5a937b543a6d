/*
 * Holds the process-wide pump, falling back to a built-in one that does nothing, so eventPump()
 * never dereferences null.
 */
#include "platform/event_pump.h"

namespace guias {

namespace {

class IdlePump final : public EventPump {
 public:
  void processMessages() override {}
};

IdlePump idlePump;
EventPump* current = &idlePump;

}  // namespace

EventPump& eventPump() { return *current; }

EventPump* setEventPump(EventPump* pump) {
  // Reported as nullptr, so passing it back restores the built-in pump.
  EventPump* previous = current == &idlePump ? nullptr : current;
  current = pump ? pump : &idlePump;
  return previous;
}

void processMessages() { current->processMessages(); }

}  // namespace guias

#include "platform/event_pump.h"

namespace {

class TIdlePump final : public TEventPump {
public:
  void ProcessMessages() override {}
};

TIdlePump IdlePump;
TEventPump* Current = &IdlePump;

}  // namespace

TEventPump& EventPump() { return *Current; }

TEventPump* SetEventPump(TEventPump* Pump) {
  TEventPump* Previous = Current == &IdlePump ? nullptr : Current;
  Current = Pump ? Pump : &IdlePump;
  return Previous;
}

void ProcessMessages() { Current->ProcessMessages(); }

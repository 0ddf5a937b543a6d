#pragma once

#include "platform/event_pump.h"

// Processes the window's pending events, as the fill and the print loop expect.
class TQtEventPump final : public TEventPump {
public:
  void ProcessMessages() override;
};

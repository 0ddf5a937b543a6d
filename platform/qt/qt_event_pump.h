#pragma once

#include "platform/event_pump.h"

namespace guias {

// Processes the window's pending events, as the fill and the print loop expect.
class QtEventPump final : public EventPump {
 public:
  void processMessages() override;
};

}  // namespace guias

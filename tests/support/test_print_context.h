#pragma once

#include "labels/print/print_context.h"
#include "labels/render/text_drawer.h"
#include "labels/template/variables.h"
#include "tests/support/counting_pump.h"
#include "tests/support/recording_progress_window.h"

namespace guias {

// A print context as a test builds it: the given print service (not owned),
// recorded progress windows, a counting pump (delivering Qt's events or not)
// and a text drawer and variables of its own.
class TestPrintContext {
 public:
  explicit TestPrintContext(PrintService& service, CountingPump::QtEvents events = CountingPump::QtEvents::Left)
      : pump(events), context(service, pump, progress, RenderContext{textDrawer, variables}) {}

  RecordingProgressWindows progress;
  CountingPump pump;
  TextDrawer textDrawer;
  Variables variables;
  PrintContext context;
};

}  // namespace guias

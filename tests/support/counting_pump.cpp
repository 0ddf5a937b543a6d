/*
 * Each pause adds to the count, runs Qt's pending events if asked, then calls the test's hook.
 */
#include "tests/support/counting_pump.h"

#include <QCoreApplication>

namespace guias {

void CountingPump::processMessages() {
  ++calls;
  if (m_events == QtEvents::Processed) QCoreApplication::processEvents();
  if (onCall) onCall(calls);
}

}  // namespace guias

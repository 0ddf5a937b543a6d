/*
 * Lets the Qt event loop run its pending events once per call.
 */
#include "platform/qt/qt_event_pump.h"

#include <QCoreApplication>

namespace guias {

void QtEventPump::processMessages() { QCoreApplication::processEvents(); }

}  // namespace guias

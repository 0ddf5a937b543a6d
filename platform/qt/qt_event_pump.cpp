#include "platform/qt/qt_event_pump.h"

#include <QCoreApplication>

void QtEventPump::processMessages() { QCoreApplication::processEvents(); }

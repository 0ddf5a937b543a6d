#include "platform/qt/qt_event_pump.h"

#include <QCoreApplication>

void TQtEventPump::ProcessMessages() { QCoreApplication::processEvents(); }

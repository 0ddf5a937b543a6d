/*
 * Each constructor installs the given service through its setter. It captures the previous
 * service, which the setter returns, inside a restore callback, and the destructor runs that
 * callback. Instances therefore nest and must end in reverse order of creation.
 */
#include "tests/support/scoped_install.h"

#include "labels/print/printers.h"
#include "platform/event_pump.h"
#include "platform/message_box_service.h"
#include "platform/print_service.h"
#include "platform/progress_window.h"

namespace guias {

ScopedInstall::ScopedInstall(MessageBoxService& box)
    : m_restore([previous = setMessageBox(&box)] { setMessageBox(previous); }) {}

ScopedInstall::ScopedInstall(PrintService& service)
    : m_restore([previous = setPrintService(&service)] {
        // The printer list is reset while the test's service is still installed, and only then is
        // the previous service put back.
        frxResetPrinters();
        setPrintService(previous);
      }) {
  // This reset runs after the member initializer has installed the new service, so the list is
  // reset over it.
  frxResetPrinters();
}

ScopedInstall::ScopedInstall(EventPump& pump)
    : m_restore([previous = setEventPump(&pump)] { setEventPump(previous); }) {}

ScopedInstall::ScopedInstall(ProgressWindows& windows)
    : m_restore([previous = setProgressWindows(&windows)] { setProgressWindows(previous); }) {}

ScopedInstall::~ScopedInstall() { m_restore(); }

}  // namespace guias

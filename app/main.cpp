#include "app/application.h"
#include "app/main_window.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_print_service.h"
#include "platform/qt/qt_progress_window.h"

using namespace guias;

namespace {

// The code address of the place that reports an error escaping start-up.
[[gnu::noinline]] const void* reportingAddress() { return __builtin_return_address(0); }

}  // namespace

int main(int argc, char** argv) {
  Application application(argc, argv);
  QtMessageBox box;
  setMessageBox(&box);
  QtEventPump pump;
  setEventPump(&pump);
  QtPrintService printers;
  setPrintService(&printers);
  QtProgressWindows progress;
  setProgressWindows(&progress);
  try {
    // The window owns its task-bar button: a top-level widget does by itself.
    MainWindow form1;
    form1.show();
    return application.exec();
  } catch (...) {
    application.showApplicationError(std::current_exception(), reportingAddress());
    return 1;
  }
}

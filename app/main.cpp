#include "app/application.h"
#include "app/form1.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_print_service.h"
#include "platform/qt/qt_progress_window.h"

namespace {

// The code address of the place that reports an error escaping start-up.
[[gnu::noinline]] const void* ReportingAddress() { return __builtin_return_address(0); }

}  // namespace

int main(int Argc, char** Argv) {
  TApplication Application(Argc, Argv);
  TQtMessageBox Box;
  SetMessageBox(&Box);
  TQtEventPump Pump;
  SetEventPump(&Pump);
  TQtPrintService Printers;
  SetPrintService(&Printers);
  TQtProgressWindows Progress;
  SetProgressWindows(&Progress);
  try {
    // The window owns its task-bar button: a top-level widget does by itself.
    TForm1 Form1;
    Form1.show();
    return Application.exec();
  } catch (...) {
    Application.ShowApplicationError(std::current_exception(), ReportingAddress());
    return 1;
  }
}

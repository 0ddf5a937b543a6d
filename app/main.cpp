#include "app/application.h"
#include "app/main_window.h"
#include "erp/server_certificate_check.h"
#include "labels/print/print_context.h"
#include "labels/render/text_drawer.h"
#include "labels/template/variables.h"
#include "platform/qt/core_dumps.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_print_service.h"
#include "platform/qt/qt_progress_window.h"
#include "platform/qt/termination_cleanup.h"

#include <cstdio>
#include <cstring>

using namespace guias;

namespace {

// The code address of the place that reports an error escaping start-up.
[[gnu::noinline]] const void* reportingAddress() { return __builtin_return_address(0); }

// The window takes no arguments, but answers --version and --help on the
// terminal without opening, as every program started from one does.
bool answeredOnTerminal(int argc, char** argv) {
  if (argc < 2) return false;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("guias %s\n", GUIAS_VERSION);
    return true;
  }
  if (std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "Usage: guias\n"
        "Opens the item list of the company database; type the start of an item's code,\n"
        "description or barcode to find it, and print its labels.\n"
        "Settings: the file named by GUIAS_CONFIG, else ~/.config/guias/guias.ini.\n"
        "Without a window: guias-print.\n");
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (answeredOnTerminal(argc, argv)) return 0;
  installTerminationCleanup();
  setDriverFileListener(removeOnTermination);  // the ODBC driver's folder and files
  forbidCoreDumps();  // the window always reads the settings, and with them the password
  Application application(argc, argv);
  QtEventPump pump;
  QtPrintService printers(QString(), &pump);
  QtProgressWindows progress;
  TextDrawer textDrawer;
  Variables variables;
  PrintContext printing(printers, pump, progress, RenderContext{textDrawer, variables});
  try {
    // The window owns its task-bar button: a top-level widget does by itself.
    MainWindow form1(printing, application.errorBox());
    form1.show();
    return application.exec();
  } catch (...) {
    application.showApplicationError(std::current_exception(), reportingAddress());
    return 1;
  }
}

/*
 * Keeps the process-wide print service; until one is installed, it lists no printers, names no
 * default and opens none.
 */
#include "platform/print_service.h"

namespace guias {

namespace {

class NoPrintService final : public PrintService {
 public:
  QStringList printerNames() override { return {}; }
  QString defaultPrinterName() override { return {}; }
  std::unique_ptr<PrintDevice> openPrinter(const QString&) override { return nullptr; }
};

NoPrintService noPrintService;
PrintService* current = &noPrintService;

}  // namespace

PrintService& printService() { return *current; }

PrintService* setPrintService(PrintService* service) {
  // The printerless fallback is returned as nullptr, so passing the result back to setPrintService
  // restores that fallback.
  PrintService* previous = current == &noPrintService ? nullptr : current;
  current = service ? service : &noPrintService;
  return previous;
}

}  // namespace guias

#include "platform/print_service.h"

namespace {

class TNoPrintService final : public TPrintService {
public:
  QStringList PrinterNames() override { return {}; }
  QString DefaultPrinterName() override { return {}; }
  std::unique_ptr<TPrintDevice> OpenPrinter(const QString&) override { return nullptr; }
};

TNoPrintService NoPrintService;
TPrintService* Current = &NoPrintService;

}  // namespace

TPrintService& PrintService() { return *Current; }

TPrintService* SetPrintService(TPrintService* Service) {
  TPrintService* Previous = Current == &NoPrintService ? nullptr : Current;
  Current = Service ? Service : &NoPrintService;
  return Previous;
}

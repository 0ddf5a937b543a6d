#include "labels/print/printers.h"

#include "labels/print/print_messages.h"
#include "platform/print_service.h"

#include <QLocale>

namespace {

// Printer names compare as the user's locale folds letter case.
bool SameName(const QString& A, const QString& B) {
  const QLocale Locale;
  return Locale.toLower(A) == Locale.toLower(B);
}

std::unique_ptr<TfrxPrinters>& ProcessPrinters() {
  static std::unique_ptr<TfrxPrinters> Printers;
  return Printers;
}

}  // namespace

TfrxPrinters::TfrxPrinters(TPrintService& Service) { FillPrinters(Service); }

void TfrxPrinters::FillPrinters(TPrintService& Service) {
  for (const QString& Name : Service.PrinterNames()) {
    FPrinters.push_back(std::make_unique<TfrxPrinter>(Service, Name, QString()));
    FNames << Name;
  }
  if (FPrinters.empty()) {
    FPrinters.push_back(std::make_unique<TfrxVirtualPrinter>(SVirtualPrinterName, QString()));
    FNames << SVirtualPrinterName;
    FHasPhysicalPrinters = false;
    SetPrinterIndex(0);
    return;
  }
  FHasPhysicalPrinters = true;
  const int Default = IndexOf(Service.DefaultPrinterName());
  SetPrinterIndex(Default >= 0 ? Default : 0);
}

int TfrxPrinters::IndexOf(const QString& Name) const {
  if (Name.isEmpty()) return -1;
  for (int I = 0; I < FNames.size(); ++I)
    if (SameName(FNames[I], Name)) return I;
  return -1;
}

void TfrxPrinters::SetPrinterIndex(int Index) {
  if (Index < 0 || Index >= Count()) return;
  FPrinterIndex = Index;
  Items(Index)->Init();
}

TfrxCustomPrinter* TfrxPrinters::Printer() const {
  return FPrinterIndex >= 0 ? Items(FPrinterIndex) : nullptr;
}

void TfrxPrinters::SelectPrinter(const QString& Name) {
  const int Index = IndexOf(Name);
  if (Index >= 0) SetPrinterIndex(Index);
}

TfrxPrinters& frxPrinters() {
  std::unique_ptr<TfrxPrinters>& Printers = ProcessPrinters();
  if (!Printers) Printers = std::make_unique<TfrxPrinters>(PrintService());
  return *Printers;
}

void frxResetPrinters() { ProcessPrinters().reset(); }

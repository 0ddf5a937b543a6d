#pragma once

#include "labels/print/printer.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TPrintService;

// The printers of the print service, in its order, and the current one. Built
// once: the default printer of that moment becomes current (and is
// initialised); with no printers the list holds the virtual printer.
class TfrxPrinters {
public:
  explicit TfrxPrinters(TPrintService& Service);

  int Count() const { return static_cast<int>(FPrinters.size()); }
  TfrxCustomPrinter* Items(int Index) const { return FPrinters.at(static_cast<size_t>(Index)).get(); }
  const QStringList& Printers() const { return FNames; }
  // The index of the printer of that name, letter case aside; −1 when none.
  int IndexOf(const QString& Name) const;

  int PrinterIndex() const { return FPrinterIndex; }
  // Makes the printer at Index current and initialises it; other indexes are ignored.
  void SetPrinterIndex(int Index);
  TfrxCustomPrinter* Printer() const;

  // Makes the printer called Name current when there is one; otherwise the
  // current printer stays.
  void SelectPrinter(const QString& Name);
  bool HasPhysicalPrinters() const { return FHasPhysicalPrinters; }

private:
  void FillPrinters(TPrintService& Service);

  std::vector<std::unique_ptr<TfrxCustomPrinter>> FPrinters;
  QStringList FNames;
  int FPrinterIndex = -1;
  bool FHasPhysicalPrinters = false;
};

// The process-wide printer list over PrintService(), built at its first use.
TfrxPrinters& frxPrinters();
// Forgets the list; the next use builds it again (a new print service, a test).
void frxResetPrinters();

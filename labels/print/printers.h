#pragma once

#include "labels/print/printer.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace guias {

class PrintContext;
class PrintService;

// The printers of the print service, in its order, and the current one. Built
// once: the default printer of that moment becomes current (and is
// initialised); with no printers the list holds the virtual printer.
class Printers {
 public:
  explicit Printers(PrintService& service);

  int count() const { return static_cast<int>(m_printers.size()); }
  CustomPrinter* items(int index) const { return m_printers.at(static_cast<size_t>(index)).get(); }
  const QStringList& printers() const { return m_names; }
  // The index of the printer of that name, letter case aside; −1 when none.
  int indexOf(const QString& name) const;

  int printerIndex() const { return m_printerIndex; }
  // Makes the printer at Index current and initialises it; other indexes are ignored.
  void setPrinterIndex(int index);
  CustomPrinter* printer() const;

  // Makes the printer called Name current when there is one; otherwise the
  // current printer stays.
  void selectPrinter(const QString& name);
  bool hasPhysicalPrinters() const { return m_hasPhysicalPrinters; }
  // What the printers refused since the last call (Printer::takeRefusals), oldest first.
  QStringList takeRefusals();

 private:
  void fillPrinters(PrintService& service);

  std::vector<std::unique_ptr<CustomPrinter>> m_printers;
  QStringList m_names;
  int m_printerIndex = -1;
  bool m_hasPhysicalPrinters = false;
};

// The printer chosen by name for the jobs to come (a setting), as the print
// options carry it: empty when Name is empty (the default printer stands),
// else Name once the print service has a printer of that name, letter case
// aside. Throws PrintServiceError(unknownText) when it has none; looks again
// first when the service had no printers at the last look.
QString checkedPrinterName(PrintContext& context, const QString& name, const QString& unknownText);

// The printer a print asking for Name (its print options' printer) goes to,
// as printing chooses it, and the resolution it prints at.
struct ChosenPrinter {
  QString name;
  QPoint dpi;
};
// Chooses it in the context's list, as print does; none when the print
// service has no printers or that one cannot be opened.
std::optional<ChosenPrinter> chosenPrinter(PrintContext& context, const QString& name);

}  // namespace guias

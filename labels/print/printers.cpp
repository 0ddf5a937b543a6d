/*
 * Builds the print service's printer list once and keeps an index to the current printer, falling
 * back to a single virtual printer when the service names none. Choosing a printer by index or by
 * name makes it current and calls its init, so the same printer objects are reused by later
 * lookups. checkedPrinterName and chosenPrinter resolve a requested name against the list the
 * print context holds, and chosenPrinter changes which printer is current in it.
 */
#include "labels/print/printers.h"

#include "labels/print/print_context.h"
#include "labels/print/print_messages.h"
#include "platform/print_service.h"

#include <QLocale>

namespace guias {

namespace {

// Printer names compare as the user's locale folds letter case.
bool sameName(const QString& a, const QString& b) {
  // The default-constructed locale does the folding, so "Label Printer" and "LABEL PRINTER" match.
  const QLocale locale;
  return locale.toLower(a) == locale.toLower(b);
}

}  // namespace

Printers::Printers(PrintService& service) { fillPrinters(service); }

void Printers::fillPrinters(PrintService& service) {
  for (const QString& name : service.printerNames()) {
    m_printers.push_back(std::make_unique<Printer>(service, name, QString()));
    m_names << name;
  }
  // With no names, the virtual printer is the only entry, and index 0 initialises it.
  if (m_printers.empty()) {
    m_printers.push_back(std::make_unique<VirtualPrinter>(virtualPrinterName, QString()));
    m_names << virtualPrinterName;
    m_hasPhysicalPrinters = false;
    setPrinterIndex(0);
    return;
  }
  m_hasPhysicalPrinters = true;
  // An unknown or empty default name gives −1, and the first printer becomes current instead.
  const int fallback = indexOf(service.defaultPrinterName());
  setPrinterIndex(fallback >= 0 ? fallback : 0);
}

int Printers::indexOf(const QString& name) const {
  // An empty name never matches, so selectPrinter with an empty name keeps the current printer.
  if (name.isEmpty()) return -1;
  for (int i = 0; i < m_names.size(); ++i)
    if (sameName(m_names[i], name)) return i;
  return -1;
}

void Printers::setPrinterIndex(int index) {
  // init runs on every valid selection, including re-selecting the current printer.
  if (index < 0 || index >= count()) return;
  m_printerIndex = index;
  items(index)->init();
}

CustomPrinter* Printers::printer() const { return m_printerIndex >= 0 ? items(m_printerIndex) : nullptr; }

QStringList Printers::takeRefusals() {
  QStringList refusals;
  // Every printer is drained, not only the current one; refusals come grouped by printer in list
  // order.
  for (const std::unique_ptr<CustomPrinter>& printer : m_printers) refusals << printer->takeRefusals();
  return refusals;
}

void Printers::selectPrinter(const QString& name) {
  const int index = indexOf(name);
  if (index >= 0) setPrinterIndex(index);
}

QString checkedPrinterName(PrintContext& context, const QString& name, const QString& unknownText) {
  if (name.isEmpty()) return name;
  // The name is returned as given, not in the list's letter case.
  if (context.printersFound().indexOf(name) < 0) throw PrintServiceError(unknownText);
  return name;
}

std::optional<ChosenPrinter> chosenPrinter(PrintContext& context, const QString& name) {
  // A service that had no printers at the last look may have some now, as
  // print looks again; one that does not answer has none to show (a print
  // says why).
  Printers* found = nullptr;
  // printersFound can throw PrintServiceError; here that means no printer to show.
  try {
    found = &context.printersFound();
  } catch (const PrintServiceError&) {
    return std::nullopt;
  }
  Printers& printers = *found;
  // A list holding only the virtual printer gives none.
  if (!printers.hasPhysicalPrinters()) return std::nullopt;
  // An unknown name leaves the context's current printer, usually the default, as the answer.
  printers.selectPrinter(name);
  const CustomPrinter* printer = printers.printer();
  // A printer whose init failed stays uninitialised and gives none.
  if (!printer || !printer->initialized()) return std::nullopt;
  return ChosenPrinter{printer->name(), printer->dpi()};
}

}  // namespace guias

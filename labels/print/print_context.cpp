/*
 * Holds references to the caller's services and owns two things made on demand. One is the printer
 * list, built at first use and built again when a look finds no physical printer. The other is at
 * most one progress window.
 */
#include "labels/print/print_context.h"

#include "labels/print/printers.h"
#include "platform/progress_window.h"

namespace guias {

PrintContext::PrintContext(PrintService& service, EventPump& pump, ProgressWindows& progress,
                           const RenderContext& render)
    : m_service(service), m_pump(pump), m_progress(progress), m_render(render) {}

PrintContext::~PrintContext() = default;

Printers& PrintContext::printers() {
  if (!m_printers) m_printers = std::make_unique<Printers>(m_service);
  return *m_printers;
}

Printers& PrintContext::printersFound() {
  if (!printers().hasPhysicalPrinters()) resetPrinters();
  return printers();
}

void PrintContext::resetPrinters() { m_printers.reset(); }

QStringList PrintContext::takeRefusals() { return m_printers ? m_printers->takeRefusals() : QStringList(); }

ProgressWindow& PrintContext::openProgressWindow() {
  // The old window is destroyed before the new one is created, so two never exist at once.
  m_progressWindow.reset();
  m_progressWindow = m_progress.create();
  return *m_progressWindow;
}

void PrintContext::closeProgressWindow() { m_progressWindow.reset(); }

}  // namespace guias

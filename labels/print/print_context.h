#pragma once

#include "labels/render/render_context.h"

#include <QStringList>
#include <memory>

namespace guias {

class EventPump;
class Printers;
class PrintService;
class ProgressWindow;
class ProgressWindows;

// What printing needs from whoever prints (the window, guias-print, a test):
// the print service and the printer list over it, the event pump, progress
// windows and what pages are drawn with. The services are not owned and must
// outlive the context.
class PrintContext {
 public:
  PrintContext(PrintService& service, EventPump& pump, ProgressWindows& progress, const RenderContext& render);
  ~PrintContext();
  PrintContext(const PrintContext&) = delete;
  PrintContext& operator=(const PrintContext&) = delete;

  PrintService& service() const { return m_service; }
  EventPump& pump() const { return m_pump; }
  ProgressWindows& progress() const { return m_progress; }
  const RenderContext& render() const { return m_render; }

  // The service's printers, built at the first use: the default printer of
  // that moment stays current.
  Printers& printers();
  // The same, looked at again first when the last look found no printer (the
  // service's scheduler may have been down then).
  Printers& printersFound();
  // Forgets the list; the next use builds it again.
  void resetPrinters();
  // What the printers refused since the last call (Printers::takeRefusals);
  // none when the list was not built.
  QStringList takeRefusals();

  // Opens the progress window of a print, closing the one of a print still under way first.
  ProgressWindow& openProgressWindow();
  void closeProgressWindow();

 private:
  PrintService& m_service;
  EventPump& m_pump;
  ProgressWindows& m_progress;
  RenderContext m_render;
  std::unique_ptr<Printers> m_printers;
  std::unique_ptr<ProgressWindow> m_progressWindow;
};

}  // namespace guias

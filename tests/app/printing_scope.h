#pragma once

#include "platform/qt/qt_print_service.h"
#include "tests/app/app_fixture.h"
#include "tests/support/test_print_context.h"

#include <type_traits>
#include <utility>

namespace guias {

// The print service of a scope; the one over CUPS lets the pump turn while it waits.
inline QtPrintService makeScopeService(std::type_identity<QtPrintService>, EventPump& pump, QString server = {}) {
  return QtPrintService(std::move(server), &pump);
}
template <typename Service, typename... Args>
Service makeScopeService(std::type_identity<Service>, EventPump&, Args&&... args) {
  return Service(std::forward<Args>(args)...);
}

// A print service, recording progress windows and a counting pump that
// delivers Qt's events as the window's own pump does: Form prints through
// them while the scope lives.
template <typename Service>
class PrintingScope {
 public:
  template <typename... Args>
  explicit PrintingScope(MainWindow& form, Args&&... args)
      : service(makeScopeService(std::type_identity<Service>(), pump, std::forward<Args>(args)...)),
        m_form(form),
        m_previous(m_form.printContext()) {
    m_form.setPrintContext(m_context);
  }
  ~PrintingScope() { m_form.setPrintContext(m_previous); }
  PrintingScope(const PrintingScope&) = delete;
  PrintingScope& operator=(const PrintingScope&) = delete;

  CountingPump pump{CountingPump::QtEvents::Processed};
  Service service;
  RecordingProgressWindows progress;

 private:
  TextDrawer m_textDrawer;
  Variables m_variables;
  PrintContext m_context{service, pump, progress, RenderContext{m_textDrawer, m_variables}};
  MainWindow& m_form;
  PrintContext& m_previous;
};

}  // namespace guias

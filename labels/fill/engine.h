#pragma once

#include "labels/fill/expression.h"
#include "labels/template/custom_engine.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace guias {

class Component;
class EventPump;
class MasterData;
class ReportComponent;
class ReportPage;
class Variables;

// The fill: turns a report's pages and the rows of its datasets into
// prepared pages, evaluates data references and expressions, and collects the
// errors of a fill in the report's error list (fillErrorText says them). Names
// the report does not know are looked up in the variables of whoever installed
// the engine; they must outlive the engine.
class Engine final : public CustomEngine, private ExpressionContext {
 public:
  Engine(Report& report, const Variables& variables) : CustomEngine(report), m_variables(variables) {}

  // Runs a fill; True when it made its pages without any error. A call made
  // while a fill runs (from a message processed during it) does nothing and
  // gives False.
  bool prepareReport(bool clearLastReport) override;
  // The value of an expression: a data reference or system name directly,
  // anything else compiled once per fill and evaluated.
  QVariant calc(const QString& expression) override;
  // The value of a name; an unknown name is recorded and gives Null.
  QVariant get(const QString& name) override;

  // Expressions compiled since the current (or last) fill started.
  int compileCount() const { return m_compileCount; }

  // The pump a fill lets the window work through at its fixed points (not
  // owned; none: no pauses), unless the options ask for no pauses.
  void setEventPump(EventPump* pump) { m_pump = pump; }

 private:
  struct LessIgnoringCase {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
  };

  std::optional<QVariant> identifier(const QString& name) override;
  // A data reference, a system name or a variable; nothing when unresolved.
  std::optional<QVariant> resolveName(const QString& name);
  std::optional<QVariant> systemValue(const QString& name) const;

  bool run();
  void runPage(ReportPage& page);
  void runBand(ReportPage& page, MasterData& band);
  // Objects: the band's objects that take part in a fill, in order.
  void placeBand(ReportPage& page, MasterData& band, const std::vector<ReportComponent*>& objects);
  void placeLooseObject(ReportPage& page, Component& object);
  // The current prepared page is an even one (index 1, 3, …).
  bool onMirroredPage() const;
  void newPage(ReportPage& page);
  bool hasRows(ReportPage& page);
  void pump();

  const Variables& m_variables;
  std::map<QString, std::unique_ptr<Expression>, LessIgnoringCase> m_expressions;
  int m_compileCount = 0;
  EventPump* m_pump = nullptr;
};

// Gives Report a fill engine reading Variables (kept by reference) and returns it.
Engine& installEngine(Report& report, const Variables& variables);

// The errors of Report's last fill as the user reads them in the error box
// captioned fillErrorCaption: a heading, then one error a line.
QString fillErrorText(const Report& report);
inline const QString fillErrorCaption = QStringLiteral("Error");

}  // namespace guias

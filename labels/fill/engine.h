#pragma once

#include "labels/fill/expression.h"
#include "labels/template/custom_engine.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class TfrxComponent;
class TfrxMasterData;
class TfrxReportComponent;
class TfrxReportPage;

// The fill: turns a report's pages and the rows of its datasets into
// prepared pages, evaluates data references and expressions, and reports the
// errors of a fill in one message box.
class TfrxEngine final : public TfrxCustomEngine, private TfrxExpressionContext {
public:
  explicit TfrxEngine(TfrxReport& Report) : TfrxCustomEngine(Report) {}

  // Runs a fill; True when it made its pages without any error. A call made
  // while a fill runs (from a message processed during it) does nothing and
  // gives False.
  bool PrepareReport(bool ClearLastReport) override;
  // The value of an expression: a data reference or system name directly,
  // anything else compiled once per fill and evaluated.
  QVariant Calc(const QString& Expression) override;
  // The value of a name; an unknown name is recorded and gives Null.
  QVariant Get(const QString& Name) override;

  // Expressions compiled since the current (or last) fill started.
  int CompileCount() const { return FCompileCount; }

private:
  struct TLessIgnoringCase {
    bool operator()(const QString& A, const QString& B) const { return A.compare(B, Qt::CaseInsensitive) < 0; }
  };

  std::optional<QVariant> Identifier(const QString& Name) override;
  // A data reference, a system name or a variable; nothing when unresolved.
  std::optional<QVariant> ResolveName(const QString& Name);
  std::optional<QVariant> SystemValue(const QString& Name) const;

  bool Run();
  void RunPage(TfrxReportPage& Page);
  void RunBand(TfrxReportPage& Page, TfrxMasterData& Band);
  // Objects: the band's objects that take part in a fill, in order.
  void PlaceBand(TfrxReportPage& Page, TfrxMasterData& Band, const std::vector<TfrxReportComponent*>& Objects);
  void PlaceLooseObject(TfrxComponent& Object);
  void NewPage(TfrxReportPage& Page);
  bool HasRows(TfrxReportPage& Page);
  void ShowErrors();
  void Pump();

  std::map<QString, std::unique_ptr<TfrxExpression>, TLessIgnoringCase> FExpressions;
  int FCompileCount = 0;
};

// Gives Report a fill engine and returns it.
TfrxEngine& InstallEngine(TfrxReport& Report);

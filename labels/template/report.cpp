#include "labels/template/report.h"

#include "labels/template/data_set.h"
#include "labels/template/frx_error.h"
#include "labels/template/page.h"

namespace {

// Names compared ignoring the case of ASCII letters only.
bool SameTextAscii(QStringView A, QStringView B) {
  if (A.size() != B.size()) return false;
  for (qsizetype I = 0; I < A.size(); ++I) {
    char16_t X = A[I].unicode(), Y = B[I].unicode();
    if (X >= u'A' && X <= u'Z') X += u'a' - u'A';
    if (Y >= u'A' && Y <= u'Z') Y += u'a' - u'A';
    if (X != Y) return false;
  }
  return true;
}

}  // namespace

TfrxDataSet* TfrxDataSetItem::DataSet() const { return TfrxDataSet::Exists(FDataSet) ? FDataSet : nullptr; }

TfrxReport::TfrxReport() : FPreviewPages(std::make_unique<TfrxPreviewPages>(PreviewOptions.PagesInCache)) {
  ScriptText << QStringLiteral("begin") << QString() << QStringLiteral("end.");
}

TfrxReport::~TfrxReport() {
  // The engine refers to the report; it goes before the pages do.
  FEngine.reset();
  Clear();
}

TfrxReport::TfrxReport(const TfrxReport& Source)
    : TfrxComponent(Source), FPreviewPages(std::make_unique<TfrxPreviewPages>(Source.PreviewOptions.PagesInCache)) {
  *this = Source;
}

TfrxReport& TfrxReport::operator=(const TfrxReport& Source) {
  TfrxComponent::operator=(Source);
  ScriptLanguage = Source.ScriptLanguage;
  ScriptText = Source.ScriptText;
  Variables = Source.Variables;
  DataSet = Source.DataSet;
  DotMatrixReport = Source.DotMatrixReport;
  ShowProgress = Source.ShowProgress;
  OldStyleProgress = Source.OldStyleProgress;
  EngineOptions = Source.EngineOptions;
  PrintOptions = Source.PrintOptions;
  PreviewOptions = Source.PreviewOptions;
  ReportOptions = Source.ReportOptions;
  FDatasets = Source.FDatasets;
  return *this;
}

std::vector<TfrxPage*> TfrxReport::Pages() const {
  std::vector<TfrxPage*> Result;
  for (TfrxComponent* Child : Objects())
    if (auto* Page = dynamic_cast<TfrxPage*>(Child)) Result.push_back(Page);
  return Result;
}

std::vector<TfrxReportPage*> TfrxReport::ReportPages() const {
  std::vector<TfrxReportPage*> Result;
  for (TfrxComponent* Child : Objects())
    if (auto* Page = dynamic_cast<TfrxReportPage*>(Child)) Result.push_back(Page);
  return Result;
}

void TfrxReport::AddDataset(TfrxDataSet* DataSet, const QString& DataSetName) {
  TfrxDataSetItem Item;
  Item.DataSetName = DataSetName;
  Item.FDataSet = DataSet;
  FDatasets.push_back(Item);
}

void TfrxReport::AddDataset(const QString& DataSetName) { AddDataset(FindDataSet(DataSetName), DataSetName); }

void TfrxReport::BindDatasets() {
  for (TfrxDataSetItem& Item : FDatasets)
    if (!Item.DataSet()) Item.FDataSet = FindDataSet(Item.DataSetName);
}

TfrxDataSet* TfrxReport::GetDataset(QStringView Name) const {
  for (const TfrxDataSetItem& Item : FDatasets) {
    TfrxDataSet* DataSet = Item.DataSet();
    if (DataSet && SameTextAscii(DataSet->UserName(), Name)) return DataSet;
  }
  return nullptr;
}

TfrxDataSet* TfrxReport::FindDataSet(const QString& Name) const { return TfrxDataSet::FindDataSet(this, Name); }

TfrxCustomEngine& TfrxReport::RequireEngine() const {
  if (!FEngine) throw EfrxError(Name() + QStringLiteral(": the report has no fill engine"));
  return *FEngine;
}

bool TfrxReport::PrepareReport(bool ClearLastReport) { return RequireEngine().PrepareReport(ClearLastReport); }

QVariant TfrxReport::Calc(const QString& Expression) { return RequireEngine().Calc(Expression); }

void TfrxReport::SetEngine(std::unique_ptr<TfrxCustomEngine> Engine) { FEngine = std::move(Engine); }

std::unique_ptr<TfrxReport> TfrxReport::Snapshot() const {
  return std::unique_ptr<TfrxReport>(static_cast<TfrxReport*>(Clone().release()));
}

void TfrxReport::Restore(const TfrxReport& Snapshot) { AssignTree(Snapshot); }

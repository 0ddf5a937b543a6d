#pragma once

#include "labels/template/component.h"
#include "labels/template/custom_engine.h"
#include "labels/template/error_list.h"
#include "labels/template/preview_pages.h"
#include "labels/template/report_options.h"
#include "labels/template/variables.h"

#include <QStringList>
#include <memory>
#include <vector>

class TfrxDataSet;
class TfrxReportPage;

// One entry of a report's Datasets: a dataset and the name it was given by.
struct TfrxDataSetItem {
  TfrxDataSet* DataSet() const;  // nullptr when the dataset no longer exists
  QString DataSetName;

  bool operator==(const TfrxDataSetItem& Other) const { return DataSetName == Other.DataSetName; }

private:
  friend class TfrxReport;
  TfrxDataSet* FDataSet = nullptr;
};

// A report: its pages (the children), the datasets it reads, its options, the
// prepared pages of its last fill and the errors of that fill.
class TfrxReport final : public TfrxComponent {
  FRX_COMPONENT_CLASS(TfrxReport, "TfrxReport")
  TfrxReport();
  ~TfrxReport() override;

  // The pages in order (TfrxDataPage and TfrxReportPage children).
  std::vector<TfrxPage*> Pages() const;
  std::vector<TfrxReportPage*> ReportPages() const;

  // Datasets: entries are bound by name, as DataSetName of objects is.
  const std::vector<TfrxDataSetItem>& Datasets() const { return FDatasets; }
  void AddDataset(TfrxDataSet* DataSet, const QString& DataSetName);
  void AddDataset(const QString& DataSetName);
  void ClearDatasets() { FDatasets.clear(); }
  // Binds entries whose dataset does not exist (yet) by their name.
  void BindDatasets();
  // The entry's dataset whose name is Name, ignoring ASCII case; nullptr when none.
  TfrxDataSet* GetDataset(QStringView Name) const;
  // A dataset of the system by UserName (see TfrxDataSet::FindDataSet).
  TfrxDataSet* FindDataSet(const QString& Name) const;

  // The fill. PrepareReport and Calc need an engine (labels/fill installs
  // one); without it they raise EfrxError.
  bool PrepareReport(bool ClearLastReport = true);
  QVariant Calc(const QString& Expression);
  void SetEngine(std::unique_ptr<TfrxCustomEngine> Engine);
  TfrxCustomEngine* Engine() const { return FEngine.get(); }

  TfrxPreviewPages& PreviewPages() { return *FPreviewPages; }
  const TfrxPreviewPages& PreviewPages() const { return *FPreviewPages; }
  TfrxErrorList& Errors() { return FErrors; }
  const TfrxErrorList& Errors() const { return FErrors; }

  // A copy of the report and all its objects (options included), without
  // prepared pages, errors or engine; and putting such a copy back in place,
  // the objects keeping their identity.
  std::unique_ptr<TfrxReport> Snapshot() const;
  void Restore(const TfrxReport& Snapshot);

  QString ScriptLanguage = QStringLiteral("PascalScript");
  QStringList ScriptText;
  TfrxVariables Variables;
  TfrxDataSet* DataSet = nullptr;  // report-level dataset; none on the label
  bool DotMatrixReport = false;
  bool ShowProgress = true;
  bool OldStyleProgress = false;
  TfrxEngineOptions EngineOptions;
  TfrxPrintOptions PrintOptions;
  TfrxPreviewOptions PreviewOptions;
  TfrxReportOptions ReportOptions;

protected:
  // Copies the properties only (the runtime parts stay with the original).
  TfrxReport(const TfrxReport& Source);
  TfrxReport& operator=(const TfrxReport& Source);

private:
  TfrxCustomEngine& RequireEngine() const;

  std::vector<TfrxDataSetItem> FDatasets;
  std::unique_ptr<TfrxPreviewPages> FPreviewPages;
  std::unique_ptr<TfrxCustomEngine> FEngine;
  TfrxErrorList FErrors;
};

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

namespace guias {

class DataSet;
class ReportPage;

// One entry of a report's Datasets: a dataset and the name it was given by.
struct DataSetItem {
  DataSet* dataSet() const;  // nullptr when the dataset no longer exists
  QString dataSetName;

  bool operator==(const DataSetItem& other) const { return dataSetName == other.dataSetName; }

 private:
  friend class Report;
  DataSet* m_dataSet = nullptr;
};

// A report: its pages (the children), the datasets it reads, its options, the
// prepared pages of its last fill and the errors of that fill.
class Report final : public Component {
  GUIAS_COMPONENT_CLASS(Report, "TfrxReport")
  Report();
  ~Report() override;

  // The pages in order (DataPage and ReportPage children).
  std::vector<Page*> pages() const;
  std::vector<ReportPage*> reportPages() const;

  // Datasets: entries are bound by name, as dataSetName of objects is.
  const std::vector<DataSetItem>& datasets() const { return m_datasets; }
  void addDataset(DataSet* dataSet, const QString& dataSetName);
  void addDataset(const QString& dataSetName);
  void clearDatasets() { m_datasets.clear(); }
  // Binds entries whose dataset does not exist (yet) by their name.
  void bindDatasets();
  // The entry's dataset whose name is Name, ignoring ASCII case; nullptr when none.
  DataSet* getDataset(QStringView name) const;
  // A dataset of the system by userName (see DataSet::findDataSet).
  DataSet* findDataSet(const QString& name) const;

  // The fill. prepareReport and Calc need an engine (labels/fill installs
  // one); without it they raise ReportError.
  bool prepareReport(bool clearLastReport = true);
  QVariant calc(const QString& expression);
  void setEngine(std::unique_ptr<CustomEngine> engine);
  CustomEngine* engine() const { return m_engine.get(); }

  PreviewPages& previewPages() { return *m_previewPages; }
  const PreviewPages& previewPages() const { return *m_previewPages; }
  ErrorList& errors() { return m_errors; }
  const ErrorList& errors() const { return m_errors; }

  // A copy of the report and all its objects (options included), without
  // prepared pages, errors or engine; and putting such a copy back in place,
  // the objects keeping their identity.
  std::unique_ptr<Report> snapshot() const;
  void restore(const Report& snapshot);

  QString scriptLanguage = QStringLiteral("PascalScript");
  QStringList scriptText;
  Variables variables;
  DataSet* dataSet = nullptr;  // report-level dataset; none on the label
  bool dotMatrixReport = false;
  bool showProgress = true;
  bool oldStyleProgress = false;
  EngineOptions engineOptions;
  PrintOptions printOptions;
  PreviewOptions previewOptions;
  ReportOptions reportOptions;

 protected:
  // Copies the properties only (the runtime parts stay with the original).
  Report(const Report& source);
  Report& operator=(const Report& source);

 private:
  CustomEngine& requireEngine() const;

  std::vector<DataSetItem> m_datasets;
  std::unique_ptr<PreviewPages> m_previewPages;
  std::unique_ptr<CustomEngine> m_engine;
  ErrorList m_errors;
};

}  // namespace guias

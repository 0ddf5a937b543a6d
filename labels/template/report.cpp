/*
 * Holds a report's pages as its children, the dataset entries its objects read, its options, a
 * prepared-page store and an optional fill engine. Dataset entries keep a pointer and a name:
 * addDataset records both, bindDatasets re-resolves by name the entries whose dataset no longer
 * checks out, and getDataset searches the entries. prepareReport and calc only forward to the
 * installed engine. Copying moves properties and entries only, while snapshot and restore copy and
 * put back the whole object tree.
 */
#include "labels/template/report.h"

#include "labels/template/data_set.h"
#include "labels/template/page.h"
#include "labels/template/report_error.h"

namespace guias {

namespace {

// Names compared ignoring the case of ASCII letters only.
bool sameTextAscii(QStringView a, QStringView b) {
  // ASCII folding maps one code unit to one code unit, so texts of different lengths can never
  // match.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    // Only A to Z are folded: "Clientes" matches "CLIENTES", but "é" and "É" stay different.
    if (x >= u'A' && x <= u'Z') x += u'a' - u'A';
    if (y >= u'A' && y <= u'Z') y += u'a' - u'A';
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The stored pointer is handed out only after DataSet::exists accepts it; otherwise the entry
// reads as nullptr.
DataSet* DataSetItem::dataSet() const { return DataSet::exists(m_dataSet) ? m_dataSet : nullptr; }

// previewOptions is declared before m_previewPages, so it already holds its default (50 pages)
// when the store is sized here.
Report::Report() : m_previewPages(std::make_unique<PreviewPages>(previewOptions.pagesInCache)) {
  // The default script is three lines: "begin", an empty line and "end.".
  scriptText << QStringLiteral("begin") << QString() << QStringLiteral("end.");
}

Report::~Report() {
  // The engine refers to the report; it goes before the pages do.
  m_engine.reset();
  clear();
}

Report::Report(const Report& source)
    : Component(source), m_previewPages(std::make_unique<PreviewPages>(source.previewOptions.pagesInCache)) {
  *this = source;
}

Report& Report::operator=(const Report& source) {
  Component::operator=(source);
  scriptLanguage = source.scriptLanguage;
  scriptText = source.scriptText;
  variables = source.variables;
  dataSet = source.dataSet;
  dotMatrixReport = source.dotMatrixReport;
  showProgress = source.showProgress;
  oldStyleProgress = source.oldStyleProgress;
  engineOptions = source.engineOptions;
  printOptions = source.printOptions;
  previewOptions = source.previewOptions;
  reportOptions = source.reportOptions;
  // Entries are copied with their pointers, so the copy reads the same datasets as the source.
  m_datasets = source.m_datasets;
  return *this;
}

std::vector<Page*> Report::pages() const {
  std::vector<Page*> result;
  // Children that are not pages are skipped; the rest keep the order of objects().
  for (Component* child : objects())
    if (auto* page = dynamic_cast<Page*>(child)) result.push_back(page);
  return result;
}

std::vector<ReportPage*> Report::reportPages() const {
  std::vector<ReportPage*> result;
  for (Component* child : objects())
    if (auto* page = dynamic_cast<ReportPage*>(child)) result.push_back(page);
  return result;
}

void Report::addDataset(DataSet* dataSet, const QString& dataSetName) {
  DataSetItem item;
  item.dataSetName = dataSetName;
  item.m_dataSet = dataSet;
  // Names are not checked for duplicates, so adding the same name twice gives two entries.
  m_datasets.push_back(item);
}

// When no dataset has that name the entry is still kept, with a null pointer, for bindDatasets to
// resolve later.
void Report::addDataset(const QString& dataSetName) { addDataset(findDataSet(dataSetName), dataSetName); }

void Report::bindDatasets() {
  for (DataSetItem& item : m_datasets)
    if (!item.dataSet()) item.m_dataSet = findDataSet(item.dataSetName);
}

DataSet* Report::getDataset(QStringView name) const {
  for (const DataSetItem& item : m_datasets) {
    DataSet* dataSet = item.dataSet();
    // The dataset's userName is compared, not the entry's dataSetName, and the first matching
    // entry wins.
    if (dataSet && sameTextAscii(dataSet->userName(), name)) return dataSet;
  }
  return nullptr;
}

DataSet* Report::findDataSet(const QString& name) const { return DataSet::findDataSet(this, name); }

CustomEngine& Report::requireEngine() const {
  if (!m_engine) throw ReportError(name() + QStringLiteral(": the report has no fill engine"));
  return *m_engine;
}

bool Report::prepareReport(bool clearLastReport) { return requireEngine().prepareReport(clearLastReport); }

QVariant Report::calc(const QString& expression) { return requireEngine().calc(expression); }

// The previous engine, if any, is destroyed; passing nullptr makes prepareReport and calc throw
// again.
void Report::setEngine(std::unique_ptr<CustomEngine> engine) { m_engine = std::move(engine); }

std::unique_ptr<Report> Report::snapshot() const {
  // The clone is owned as a Component and re-wrapped as a Report; the static_cast relies on
  // cloning a Report producing a Report.
  return std::unique_ptr<Report>(static_cast<Report*>(clone().release()));
}

void Report::restore(const Report& snapshot) { assignTree(snapshot); }

}  // namespace guias

/*
 * Registers every dataset in one process-wide list when it is constructed or copied, and removes
 * it when it is destroyed. findDataSet and exists search that list. DataSetLink uses them to
 * resolve a dataset name on demand and to drop a pointer to a dataset that is gone.
 */
#include "labels/template/data_set.h"

#include "labels/template/report.h"
#include "labels/template/report_error.h"

#include <algorithm>
#include <vector>

namespace guias {

namespace {

// Every dataset that exists, in order of creation: names are bound against
// all of them (the datasets of the window serve every report).
std::vector<DataSet*>& allDataSets() {
  // Created on first use, so datasets built during static initialisation still find the list.
  static std::vector<DataSet*> list;
  return list;
}

}  // namespace

DataSet::DataSet() { allDataSets().push_back(this); }

// A copy is registered as a dataset of its own with the same userName. A search by that name then
// finds whichever of the two was created first.
DataSet::DataSet(const DataSet& source) : ReportComponent(source) {
  m_userName = source.m_userName;
  m_ownerReport = source.m_ownerReport;
  reportRef = source.reportRef;
  enabled = source.enabled;
  openDataSource = source.openDataSource;
  rangeBegin = source.rangeBegin;
  rangeEnd = source.rangeEnd;
  rangeEndCount = source.rangeEndCount;
  allDataSets().push_back(this);
}

DataSet::~DataSet() {
  auto& list = allDataSets();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void DataSet::setUserName(const QString& value) {
  // A name of spaces alone is refused, but an accepted name is stored untrimmed.
  if (value.trimmed().isEmpty()) throw ReportError(QStringLiteral("Invalid property value"));
  m_userName = value;
}

bool DataSet::exists(const DataSet* dataSet) {
  const auto& list = allDataSets();
  return dataSet && std::find(list.begin(), list.end(), dataSet) != list.end();
}

DataSet* DataSet::findDataSet(const Report* report, const QString& name) {
  if (name.isEmpty()) return nullptr;
  for (DataSet* dataSet : allDataSets()) {
    // Datasets without an owner report are visible to every report.
    if (dataSet->m_ownerReport && dataSet->m_ownerReport != report) continue;
    // Both names are lowercased and then compared with the locale-aware order.
    if (QString::localeAwareCompare(dataSet->m_userName.toLower(), name.toLower()) == 0) return dataSet;
  }
  return nullptr;
}

int CustomDbDataSet::fieldsCount() {
  QStringList fields;
  getFieldList(fields);
  return fields.size();
}

DataSet* DataSetLink::dataSet(const Component& owner) const {
  // The cached pointer is used only while its dataset is still registered. Otherwise the name is
  // looked up again, and a failed lookup caches nullptr, so the next call searches again.
  if (m_dataSet && DataSet::exists(m_dataSet)) return m_dataSet;
  m_dataSet = DataSet::findDataSet(owner.report(), m_name);
  return m_dataSet;
}

void DataSetLink::setDataSet(DataSet* dataSet) {
  m_dataSet = dataSet;
  m_name = dataSet ? dataSet->userName() : QString();
}

void DataSetLink::setDataSetName(const QString& name) {
  m_name = name;
  m_dataSet = nullptr;
}

void DataSetLink::clear() {
  m_name.clear();
  m_dataSet = nullptr;
}

}  // namespace guias

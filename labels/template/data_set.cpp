#include "labels/template/data_set.h"

#include "labels/template/frx_error.h"
#include "labels/template/report.h"

#include <algorithm>
#include <vector>

namespace {

// Every dataset that exists, in order of creation: names are bound against
// all of them (the datasets of the window serve every report).
std::vector<TfrxDataSet*>& AllDataSets() {
  static std::vector<TfrxDataSet*> List;
  return List;
}

}  // namespace

TfrxDataSet::TfrxDataSet() { AllDataSets().push_back(this); }

TfrxDataSet::TfrxDataSet(const TfrxDataSet& Source) : TfrxReportComponent(Source) {
  FUserName = Source.FUserName;
  FOwnerReport = Source.FOwnerReport;
  ReportRef = Source.ReportRef;
  Enabled = Source.Enabled;
  OpenDataSource = Source.OpenDataSource;
  RangeBegin = Source.RangeBegin;
  RangeEnd = Source.RangeEnd;
  RangeEndCount = Source.RangeEndCount;
  AllDataSets().push_back(this);
}

TfrxDataSet::~TfrxDataSet() {
  auto& List = AllDataSets();
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

void TfrxDataSet::SetUserName(const QString& Value) {
  if (Value.trimmed().isEmpty()) throw EfrxError(QStringLiteral("Invalid property value"));
  FUserName = Value;
}

bool TfrxDataSet::Exists(const TfrxDataSet* DataSet) {
  const auto& List = AllDataSets();
  return DataSet && std::find(List.begin(), List.end(), DataSet) != List.end();
}

TfrxDataSet* TfrxDataSet::FindDataSet(const TfrxReport* Report, const QString& Name) {
  if (Name.isEmpty()) return nullptr;
  for (TfrxDataSet* DataSet : AllDataSets()) {
    if (DataSet->FOwnerReport && DataSet->FOwnerReport != Report) continue;
    if (QString::localeAwareCompare(DataSet->FUserName.toLower(), Name.toLower()) == 0) return DataSet;
  }
  return nullptr;
}

int TfrxCustomDBDataSet::FieldsCount() {
  QStringList Fields;
  GetFieldList(Fields);
  return Fields.size();
}

TfrxDataSet* TfrxDataSetLink::DataSet(const TfrxComponent& Owner) const {
  if (FDataSet && TfrxDataSet::Exists(FDataSet)) return FDataSet;
  FDataSet = TfrxDataSet::FindDataSet(Owner.Report(), FName);
  return FDataSet;
}

void TfrxDataSetLink::SetDataSet(TfrxDataSet* DataSet) {
  FDataSet = DataSet;
  FName = DataSet ? DataSet->UserName() : QString();
}

void TfrxDataSetLink::SetDataSetName(const QString& Name) {
  FName = Name;
  FDataSet = nullptr;
}

void TfrxDataSetLink::Clear() {
  FName.clear();
  FDataSet = nullptr;
}

#include "cli/values_row_source.h"

TValuesRowSource::TValuesRowSource(const QList<QPair<QString, QString>>& Values) {
  for (const auto& [Name, Value] : Values) {
    FFields.push_back({Name, QMetaType::QString, static_cast<int>(Value.size())});
    FValues.push_back(Value);
  }
}

int TValuesRowSource::FindField(const QString& Name) const {
  for (int I = 0; I < FieldCount(); ++I)
    if (FFields[I].Name.compare(Name, Qt::CaseInsensitive) == 0) return I;
  return -1;
}

QVariant TValuesRowSource::FieldValue(int Index) const {
  if (FEof || Index < 0 || Index >= FieldCount()) return QVariant();
  return FValues[Index];
}

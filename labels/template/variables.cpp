#include "labels/template/variables.h"

void TfrxVariables::Set(const QString& Name, const QVariant& Value) {
  for (TItem& Item : FItems)
    if (Item.Name.compare(Name, Qt::CaseInsensitive) == 0) {
      Item.Value = Value;
      return;
    }
  FItems.push_back({Name, Value});
}

std::optional<QVariant> TfrxVariables::Find(const QString& Name) const {
  for (const TItem& Item : FItems)
    if (Item.Name.compare(Name, Qt::CaseInsensitive) == 0) return Item.Value;
  return std::nullopt;
}

TfrxVariables& frxGlobalVariables() {
  static TfrxVariables Variables;
  return Variables;
}

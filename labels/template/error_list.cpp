#include "labels/template/error_list.h"

#include <algorithm>

void TfrxErrorList::Add(const QString& Text) {
  const auto Less = [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; };
  const auto At = std::lower_bound(FItems.begin(), FItems.end(), Text, Less);
  if (At != FItems.end() && At->compare(Text, Qt::CaseInsensitive) == 0) return;
  FItems.insert(At, Text);
}

QString TfrxErrorList::Text() const {
  QString Result;
  for (const QString& Item : FItems) Result += Item + QStringLiteral("\r\n");
  return Result;
}

#include "labels/template/view.h"

#include "labels/template/frx_error.h"
#include "labels/template/report.h"
#include "labels/template/value_text.h"

QString TfrxView::CalcText(const QString& Expression) const {
  TfrxReport* Owner = Report();
  if (!Owner) throw EfrxError(Name() + QStringLiteral(": the object belongs to no report"));
  return VarToStr(Owner->Calc(Expression));
}

void TfrxView::GetData() {
  const auto Evaluate = [this](const QString& Expression) { return CalcText(Expression); };
  if (TagStr.contains(u'[')) TagStr = ExpandExpressions(TagStr, u'[', u']', Evaluate);
  if (URL.contains(u'[')) URL = ExpandExpressions(URL, u'[', u']', Evaluate);
}

void TfrxView::ClearDataBinding() {
  FDataSetLink.Clear();
  DataField.clear();
}

void TfrxView::GetFillData(TfrxFillData& Data) const {
  TfrxReportComponent::GetFillData(Data);
  Data.TagStr = TagStr;
  Data.URL = URL;
}

void TfrxView::SetFillData(const TfrxFillData& Data) {
  TfrxReportComponent::SetFillData(Data);
  TagStr = Data.TagStr;
  URL = Data.URL;
}

void TfrxView::CopyDataBinding(const TfrxView& Other) {
  FDataSetLink = Other.FDataSetLink;
  DataField = Other.DataField;
}

#include "labels/template/memo_view.h"

#include "labels/template/value_text.h"

#include <typeinfo>

namespace {

// The opening and closing delimiter of "[,]"-style settings.
std::pair<QChar, QChar> Delimiters(const QString& Setting) {
  const qsizetype Comma = Setting.indexOf(u',');
  const QString Open = Comma < 0 ? Setting : Setting.left(Comma);
  const QString Close = Comma < 0 ? QString() : Setting.mid(Comma + 1);
  return {Open.isEmpty() ? QChar(u'[') : Open.front(), Close.isEmpty() ? QChar(u']') : Close.front()};
}

}  // namespace

void TfrxCustomMemoView::BeforePrint() {
  TfrxStretcheable::BeforePrint();
  FSaved.Saved = !IsDataField();
  if (FSaved.Saved) FSaved.Memo = Memo;
}

void TfrxCustomMemoView::AfterPrint() {
  if (FSaved.Saved) Memo = FSaved.Memo;
  FSaved = TSavedText();
  TfrxStretcheable::AfterPrint();
}

void TfrxCustomMemoView::GetData() {
  TfrxStretcheable::GetData();
  if (IsDataField()) {
    TfrxDataSet* Source = DataSet();
    if (Source->IsBlobField(DataField)) {
      Source->AssignBlobTo(DataField, Memo);
    } else {
      Value = Source->GetValue(DataField);
      Memo = SplitLines(Source->GetDisplayText(DataField));
    }
  } else if (AllowExpressions) {
    const auto [Open, Close] = Delimiters(ExpressionDelimiters);
    bool HasOpen = false;
    for (const QString& Line : Memo) HasOpen = HasOpen || Line.contains(Open);
    if (!HasOpen) return;
    const auto Evaluate = [this](const QString& Expression) { return CalcText(Expression); };
    Memo = SplitLines(ExpandExpressions(JoinLines(Memo), Open, Close, Evaluate));
  }
}

QString TfrxCustomMemoView::GetComponentText() const { return Memo.join(QStringLiteral("\r\n")); }

QString TfrxCustomMemoView::Text() const { return JoinLines(Memo); }

void TfrxCustomMemoView::SetText(const QString& Text) { Memo = SplitLines(Text); }

void TfrxCustomMemoView::GetFillData(TfrxFillData& Data) const {
  TfrxStretcheable::GetFillData(Data);
  Data.Lines = Memo;
  Data.Value = Value;
}

void TfrxCustomMemoView::SetFillData(const TfrxFillData& Data) {
  TfrxStretcheable::SetFillData(Data);
  Memo = Data.Lines;
  Value = Data.Value;
}

bool TfrxMemoView::SameAs(const TfrxComponent& Other) const {
  return typeid(Other) == typeid(TfrxMemoView) && *this == static_cast<const TfrxMemoView&>(Other);
}

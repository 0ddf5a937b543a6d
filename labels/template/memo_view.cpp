#include "labels/template/memo_view.h"

#include "labels/template/value_text.h"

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
  FTextSaved = !IsDataField();
  if (FTextSaved) FSavedMemo = Memo;
}

void TfrxCustomMemoView::AfterPrint() {
  if (FTextSaved) Memo = FSavedMemo;
  FTextSaved = false;
  FSavedMemo.clear();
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

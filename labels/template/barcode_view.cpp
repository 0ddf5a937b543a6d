#include "labels/template/barcode_view.h"

#include "labels/template/value_text.h"

#include <typeinfo>

TfrxBarCodeView::TfrxBarCodeView() {
  TfrxFont Font;
  Font.SetSize(MaxFontSize);
  StoreFont(Font);
  SetParentFont(false);
}

void TfrxBarCodeView::GetData() {
  TfrxView::GetData();
  if (IsDataField())
    Text = VarToStr(DataSet()->GetValue(DataField));
  else if (!Expression.isEmpty())
    Text = CalcText(Expression);
}

void TfrxBarCodeView::FontChanged() {
  TfrxView::FontChanged();
  if (Font().Size() <= MaxFontSize) return;
  TfrxFont Smaller = Font();
  Smaller.SetSize(MaxFontSize);
  StoreFont(Smaller);
}

void TfrxBarCodeView::GetFillData(TfrxFillData& Data) const {
  TfrxView::GetFillData(Data);
  Data.Text = Text;
}

void TfrxBarCodeView::SetFillData(const TfrxFillData& Data) {
  TfrxView::SetFillData(Data);
  Text = Data.Text;
}

bool TfrxBarCodeView::SameAs(const TfrxComponent& Other) const {
  return typeid(Other) == typeid(TfrxBarCodeView) && *this == static_cast<const TfrxBarCodeView&>(Other);
}

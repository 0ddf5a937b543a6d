#include "labels/template/barcode_view.h"

#include "labels/template/value_text.h"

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

/*
 * Keeps the barcode object's font at 9 points or less and takes its text from the bound column or
 * from the expression during a fill. It carries the text and the encoded symbol through the fill
 * data, so a prepared copy keeps both.
 */
#include "labels/template/barcode_view.h"

#include "labels/template/value_text.h"

#include <typeinfo>

namespace guias {

BarcodeView::BarcodeView() {
  Font font;
  font.setSize(maxFontSize);
  storeFont(font);
  setParentFont(false);
}

void BarcodeView::getData() {
  View::getData();
  if (isDataField())
    text = varToStr(dataSet()->getValue(dataField));
  else if (!expression.isEmpty())
    text = calcText(expression);
}

void BarcodeView::fontChanged() {
  View::fontChanged();
  if (font().size() <= maxFontSize) return;
  Font smaller = font();
  smaller.setSize(maxFontSize);
  // storeFont sets the font without calling fontChanged again. The base call above has already
  // passed the larger font to children that follow this one.
  storeFont(smaller);
}

void BarcodeView::getFillData(FillData& data) const {
  View::getFillData(data);
  data.text = text;
  data.symbol = symbol;
}

void BarcodeView::setFillData(const FillData& data) {
  View::setFillData(data);
  text = data.text;
  symbol = data.symbol;
}

bool BarcodeView::sameAs(const Component& other) const {
  return typeid(other) == typeid(BarcodeView) && *this == static_cast<const BarcodeView&>(other);
}

}  // namespace guias

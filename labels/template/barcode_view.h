#pragma once

#include "labels/template/view.h"

// Symbologies in their stored order; only bcCode39 is built.
enum TfrxBarcodeType {
  bcCode_2_5_interleaved,
  bcCode_2_5_industrial,
  bcCode_2_5_matrix,
  bcCode39,
  bcCode39Extended,
  bcCode128A,
  bcCode128B,
  bcCode128C,
  bcCode93,
  bcCode93Extended,
  bcCodeMSI,
  bcCodePostNet,
  bcCodeCodabar,
  bcCodeEAN8,
  bcCodeEAN13,
  bcCodeUPC_A,
  bcCodeUPC_E0,
  bcCodeUPC_E1,
  bcCodeUPC_Supp2,
  bcCodeUPC_Supp5,
  bcCodeEAN128A,
  bcCodeEAN128B,
  bcCodeEAN128C
};

// The barcode object's data: its value and the settings of its symbol. The
// symbol generator and the drawing, which sizes the object to its symbol,
// live in labels/barcode.
class TfrxBarCodeView final : public TfrxView {
  FRX_COMPONENT_CLASS(TfrxBarCodeView, "TfrxBarCodeView")
  // "Arial" 9 points, not taken from the parent.
  TfrxBarCodeView();

  // Text := the bound column's value, or else Calc(Expression), as text.
  void GetData() override;

  void GetFillData(TfrxFillData& Data) const override;
  void SetFillData(const TfrxFillData& Data) override;
  bool SameAs(const TfrxComponent& Other) const override;
  bool operator==(const TfrxBarCodeView&) const = default;

  TfrxBarcodeType BarType = bcCode39;
  bool CalcCheckSum = false;
  QString Expression;
  TfrxHAlign HAlign = haLeft;
  int Rotation = 0;  // degrees
  bool ShowText = true;
  QString Text = QStringLiteral("12345678");
  double WideBarRatio = 2.0;
  double Zoom = 1.0;  // report units per narrow module

  static constexpr int MaxFontSize = 9;  // points

protected:
  // A font larger than 9 points is brought down to 9.
  void FontChanged() override;
};

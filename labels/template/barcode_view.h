#pragma once

#include "labels/template/view.h"

namespace guias {

// Symbologies in their stored order. Code39 has a generator of its own; EAN-13,
// EAN-8, UPC-A, Code128B (any value Code 128 can hold), interleaved 2 of 5,
// DataMatrix and QR are drawn through libzint; the others are not built.
enum class BarcodeType {
  Code_2_5_interleaved,
  Code_2_5_industrial,
  Code_2_5_matrix,
  Code39,
  Code39Extended,
  Code128A,
  Code128B,
  Code128C,
  Code93,
  Code93Extended,
  CodeMSI,
  CodePostNet,
  CodeCodabar,
  CodeEAN8,
  CodeEAN13,
  CodeUPC_A,
  CodeUPC_E0,
  CodeUPC_E1,
  CodeUPC_Supp2,
  CodeUPC_Supp5,
  CodeEAN128A,
  CodeEAN128B,
  CodeEAN128C,
  CodeDataMatrix,
  CodeQR
};

// The barcode object's data: its value and the settings of its symbol. The
// symbol generator and the drawing, which sizes the object to its symbol,
// live in labels/barcode.
class BarcodeView final : public View {
  GUIAS_COMPONENT_CLASS(BarcodeView, "TfrxBarCodeView")
  // "Arial" 9 points, not taken from the parent.
  BarcodeView();

  // Text := the bound column's value, or else Calc(Expression), as text.
  void getData() override;

  void getFillData(FillData& data) const override;
  void setFillData(const FillData& data) override;
  bool sameAs(const Component& other) const override;
  bool operator==(const BarcodeView&) const = default;

  BarcodeType barType = BarcodeType::Code39;
  bool calcCheckSum = false;
  QString expression;
  HAlign hAlign = HAlign::Left;
  int rotation = 0;  // degrees
  bool showText = true;
  QString text = QStringLiteral("12345678");
  double wideBarRatio = 2.0;
  double zoom = 1.0;  // report units per narrow module
  // False (the built-in label): a Code 39 object takes its symbol's width.
  // True (layouts from documents): the object keeps its bounds and the symbol
  // is drawn inside them, in whole device pixels per module. Symbologies other
  // than Code 39 always keep their bounds.
  bool fitToBounds = false;

  static constexpr int maxFontSize = 9;  // points

 protected:
  // A font larger than 9 points is brought down to 9.
  void fontChanged() override;
};

}  // namespace guias

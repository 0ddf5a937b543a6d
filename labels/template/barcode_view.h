#pragma once

#include "labels/template/module_symbol.h"
#include "labels/template/view.h"

#include <QString>
#include <memory>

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

// What the fill made of a barcode object's value (labels/barcode/barcode_encoding.h):
// the error text of a value that builds no symbol, else empty and, for an
// object that keeps its bounds, the symbol's modules.
struct BarcodeSymbol {
  QString error;
  ModuleSymbol modules;
};

// The barcode object's data: its value, the settings of its symbol and, once
// a fill has encoded the value, the symbol itself. The symbol generators live
// in labels/barcode, the drawing in labels/render.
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
  // Shared by every copy of a prepared object; null until a fill encodes the
  // value (the object then also has its final size).
  std::shared_ptr<const BarcodeSymbol> symbol;

  static constexpr int maxFontSize = 9;  // points

 protected:
  // A font larger than 9 points is brought down to 9.
  void fontChanged() override;
};

}  // namespace guias

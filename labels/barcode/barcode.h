#pragma once

#include "labels/template/barcode_view.h"
#include "labels/template/color.h"
#include "labels/template/font.h"

#include <QRect>
#include <cstdint>
#include <string>

class TCanvas;

enum TfrxBarLineType { white, black, black_half };
enum TfrxCheckSumMethod { csmNone, csmModulo10 };

// The symbol generator: encodes Text into an element string, measures it in
// picture units (one narrow module each) and draws it stretched into a device
// rectangle. Only Code 39 is built.
class TfrxBarcode {
public:
  TfrxBarcode();

  // The element string for Typ and Text; sets the element widths first.
  std::string MakeData();
  // The symbol width in picture units, from a freshly built element string.
  int GetWidth();
  // Width and kind of one element code; throws on a code outside the table.
  void OneBarProps(char Code, int& Width, TfrxBarLineType& LineType) const;
  // Draws the symbol (and, with ShowText, its text) filling ARect on Canvas.
  void DrawBarcode(TCanvas& Canvas, const QRect& ARect, bool ShowText);

  const std::string& Text() const { return FText; }
  void SetText(const std::string& Text) { FText = Text; }
  int Modul() const { return FModul; }
  void SetModul(int Modul) { FModul = Modul; }
  double Ratio() const { return FRatio; }
  void SetRatio(double Ratio) { FRatio = Ratio; }
  TfrxBarcodeType Typ() const { return FTyp; }
  void SetTyp(TfrxBarcodeType Typ) { FTyp = Typ; }
  bool Checksum() const { return FCheckSum; }
  void SetChecksum(bool CheckSum) { FCheckSum = CheckSum; }
  TfrxCheckSumMethod CheckSumMethod() const { return FCheckSumMethod; }
  void SetCheckSumMethod(TfrxCheckSumMethod Method) { FCheckSumMethod = Method; }
  double Angle() const { return FAngle; }
  void SetAngle(double Angle) { FAngle = Angle; }
  int Width() { return GetWidth(); }
  int Height() const { return FHeight; }
  void SetHeight(int Height) { FHeight = Height; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Color) { FColor = Color; }
  TColor ColorBar() const { return FColorBar; }
  void SetColorBar(TColor Color) { FColorBar = Color; }
  const TfrxFont& Font() const { return FFont; }
  void SetFont(const TfrxFont& Font) { FFont = Font; }
  // Offsets of the bars in the symbol picture and the element widths of the
  // last symbol built.
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  const std::int8_t* Modules() const { return modules; }
  // The turn of the symbol as a quarter turn: 0, 90, 180 or 270 (other angles
  // go to the nearest).
  int QuarterAngle() const;

private:
  void MakeModules();
  std::string Code_39();
  void DoLines(TCanvas& Canvas, const std::string& Data, int Length, int Thickness);
  void OutText(TCanvas& Canvas, int BarWidth, int Thickness, int TxtHeight);

  double FAngle = 0;
  TColor FColor = clWhite;
  TColor FColorBar = clBlack;
  bool FCheckSum = false;
  TfrxCheckSumMethod FCheckSumMethod = csmModulo10;
  int FHeight = 0;
  int FLeft = 0;
  int FModul = 1;
  double FRatio = 2.0;
  std::string FText;
  int FTop = 0;
  TfrxBarcodeType FTyp = bcCodeEAN13;
  TfrxFont FFont;
  std::int8_t modules[4] = {0, 0, 0, 0};
};

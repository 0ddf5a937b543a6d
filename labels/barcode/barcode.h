#pragma once

#include "labels/template/module_symbol.h"
#include "labels/template/barcode_view.h"
#include "labels/template/color.h"
#include "labels/template/font.h"

#include <QRect>
#include <cstdint>
#include <string>

namespace guias {

class Canvas;

enum class BarLineType { White, Black, BlackHalf };

// The symbol generator: encodes Text into an element string, measures it in
// picture units (one narrow module each) and draws it stretched into a device
// rectangle. Only Code 39 is built.
class Barcode {
 public:
  Barcode();

  // The element string for Typ and Text; sets the element widths first.
  std::string makeData();
  // The symbol width in picture units, from a freshly built element string.
  int getWidth();
  // Width and kind of one element code; throws on a code outside the table.
  void oneBarProps(char code, int& width, BarLineType& lineType) const;
  // Draws the symbol (and, with showText, its text) filling ARect on Canvas.
  // The picture is stretched into ARect, but along the bars' row every
  // element edge falls on a whole device pixel (see pixelEdges).
  void drawBarcode(Canvas& canvas, const QRect& rect, bool showText);
  // The symbol as a row of modules (a wide element is as many modules as its
  // picture units), its text the value; for drawing it inside a box.
  ModuleSymbol toModules();

  // Whether Text (in the system code page) holds only Code 39 data
  // characters; a symbol that skipped the others would read as another value.
  static bool canEncode(const std::string& text);
  // The longest Code 39 value encoded; a longer one is refused before any
  // work is done on it.
  static constexpr int maxCode39Characters = 1000;
  // The value as an error message quotes it (see quotedValue).
  QString quotedText() const;

  const std::string& text() const { return m_text; }
  void setText(const std::string& text) { m_text = text; }
  int modul() const { return m_modul; }
  double ratio() const { return m_ratio; }
  void setRatio(double ratio) { m_ratio = ratio; }
  BarcodeType typ() const { return m_typ; }
  void setTyp(BarcodeType typ) { m_typ = typ; }
  bool checksum() const { return m_checkSum; }
  void setChecksum(bool checkSum) { m_checkSum = checkSum; }
  double angle() const { return m_angle; }
  void setAngle(double angle) { m_angle = angle; }
  int width() { return getWidth(); }
  int height() const { return m_height; }
  void setHeight(int height) { m_height = height; }
  Color color() const { return m_color; }
  void setColor(Color color) { m_color = color; }
  const Font& font() const { return m_font; }
  void setFont(const Font& font) { m_font = font; }
  // Offsets of the bars in the symbol picture and the element widths of the
  // last symbol built.
  int left() const { return m_left; }
  int top() const { return m_top; }
  const std::int8_t* modules() const { return m_modules; }
  // The turn of the symbol as a quarter turn: 0, 90, 180 or 270 (other angles
  // go to the nearest).
  int quarterAngle() const;

 private:
  void makeModules();
  std::string code39();
  void doLines(Canvas& canvas, const std::string& data, int length, int thickness);
  void outText(Canvas& canvas, int barWidth, int thickness, int txtHeight);

  double m_angle = 0;
  Color m_color = clWhite;
  Color m_colorBar = clBlack;
  bool m_checkSum = false;
  int m_height = 0;
  int m_left = 0;
  int m_modul = 1;
  double m_ratio = 2.0;
  std::string m_text;
  int m_top = 0;
  BarcodeType m_typ = BarcodeType::CodeEAN13;
  Font m_font;
  std::int8_t m_modules[4] = {0, 0, 0, 0};
};

}  // namespace guias

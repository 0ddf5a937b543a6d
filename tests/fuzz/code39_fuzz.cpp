// Any barcode value, ratio and check-character choice either is refused as a
// whole (a character outside Code 39's data set, or a value longer than a
// symbol may be) or encodes without a crash
// into an element string the drawing can read, of the width it reports.
#include "labels/barcode/barcode.h"
#include "labels/template/report_error.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

using namespace guias;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Barcode barcode;
  barcode.setTyp(BarcodeType::Code39);
  barcode.setRatio(data[0] / 32.0);
  barcode.setChecksum(data[1] & 1);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  barcode.setText(text);
  std::string elements;
  try {
    elements = barcode.makeData();
  } catch (const ReportError&) {
    // Refused a value it can hold: one of Code 39's characters, within its length.
    if (Barcode::canEncode(text) && text.size() <= std::size_t(Barcode::maxCode39Characters)) std::abort();
    return 0;
  }
  if (!Barcode::canEncode(text)) std::abort();  // built a symbol that reads as another value
  int width = 0;
  for (const char code : elements) {
    int elementWidth = 0;
    BarLineType kind;
    try {
      barcode.oneBarProps(code, elementWidth, kind);
    } catch (const std::exception&) {
      std::abort();  // the encoder wrote an element the drawing does not know
    }
    width += elementWidth;
  }
  if (width != barcode.getWidth()) std::abort();
  return 0;
}

// Any barcode value, ratio and check-character choice encodes without a
// crash into an element string the drawing can read, of the width it reports.
#include "labels/barcode/barcode.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2) return 0;
  TfrxBarcode Barcode;
  Barcode.SetTyp(bcCode39);
  Barcode.SetRatio(Data[0] / 32.0);
  Barcode.SetChecksum(Data[1] & 1);
  Barcode.SetText(std::string(reinterpret_cast<const char*>(Data + 2), Size - 2));
  const std::string Elements = Barcode.MakeData();
  int Width = 0;
  for (const char Code : Elements) {
    int ElementWidth = 0;
    TfrxBarLineType Kind;
    try {
      Barcode.OneBarProps(Code, ElementWidth, Kind);
    } catch (const std::exception&) {
      std::abort();  // the encoder wrote an element the drawing does not know
    }
    Width += ElementWidth;
  }
  if (Width != Barcode.GetWidth()) std::abort();
  return 0;
}

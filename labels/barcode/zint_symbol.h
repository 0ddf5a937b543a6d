#pragma once

#include "labels/template/module_symbol.h"
#include "labels/template/barcode_view.h"

#include <QString>

namespace guias {

// The symbologies drawn through libzint: EAN-13, EAN-8, UPC-A, Code 128
// (BarcodeType::Code128B, any value Code 128 can hold), interleaved 2 of 5,
// DataMatrix and QR.
bool drawnByLibzint(BarcodeType type);

// The modules of Value in Type, one of the symbologies above. Throws a
// ReportError ("TfrxBarcode: "VALUE" cannot be encoded in NAME (REASON)")
// for a value the symbology cannot hold; never encodes something else:
// - EAN-13, EAN-8 and UPC-A take 12, 7 or 11 digits, or 13, 8 or 12 with
//   their check digit, which must then be right;
// - interleaved 2 of 5 takes digits that, with the check digit CheckSum
//   adds, are of an even number (an odd one would gain a leading zero);
// - Code 128, DataMatrix and QR take what libzint accepts (QR and DataMatrix
//   declare UTF-8 for a value beyond ASCII).
ModuleSymbol encodeWithLibzint(BarcodeType type, const QString& value, bool checkSum);

}  // namespace guias

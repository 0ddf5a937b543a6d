/*
 * Encodes a barcode value with libzint and hands back its modules. encodeWithLibzint finds the
 * value's row in a fixed symbology table and refuses an oversize value before any other check. It
 * then validates EAN/UPC and interleaved 2 of 5 values here and passes the value's UTF-8 bytes to
 * ZBarcode_Encode. modulesOf unpacks libzint's bit rows into a ModuleSymbol. Every refusal goes
 * through refuse, which throws a ReportError quoting the value briefly, so a failure always ends
 * in an exception and never in a partial symbol.
 */
#include "labels/barcode/zint_symbol.h"

#include "labels/barcode/quoted_value.h"
#include "labels/template/report_error.h"

#include <zint.h>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace guias {

namespace {

// One row per BarcodeType drawn here, pairing it with its libzint symbology and the name error
// messages show; a nonzero dataDigits sends a value down the EAN/UPC path.
struct Symbology {
  BarcodeType type;
  int zint;
  const char* name;
  int dataDigits;     // EAN and UPC: digits before the check digit; 0 for the others
  int maxCharacters;  // the longest value its largest symbol may hold (EAN, UPC: their own lengths)
};

// EAN-13 and EAN-8 both map to BARCODE_EANX and differ here only in dataDigits, so eanData hands
// libzint 12 or 7 digits.
const Symbology symbologies[] = {
    {BarcodeType::CodeEAN13, BARCODE_EANX, "EAN-13", 12, 0},
    {BarcodeType::CodeEAN8, BARCODE_EANX, "EAN-8", 7, 0},
    {BarcodeType::CodeUPC_A, BARCODE_UPCA, "UPC-A", 11, 0},
    {BarcodeType::Code128B, BARCODE_CODE128, "Code 128", 0, 160},
    {BarcodeType::Code_2_5_interleaved, BARCODE_C25INTER, "Interleaved 2 of 5", 0, 90},
    {BarcodeType::CodeDataMatrix, BARCODE_DATAMATRIX, "DataMatrix", 0, 3116},
    {BarcodeType::CodeQR, BARCODE_QRCODE, "QR Code", 0, 7089},
};

// Linear search; nullptr for a type not in the table, which drawnByLibzint reports as false and
// encodeWithLibzint as a wrong BarcodeType.
const Symbology* find(BarcodeType type) {
  for (const Symbology& s : symbologies)
    if (s.type == type) return &s;
  return nullptr;
}

// Never returns; the value goes through quotedValue, so even a megabyte value gives a one-line
// message.
[[noreturn]] void refuse(const Symbology& symbology, const QString& value, const QString& reason) {
  throw ReportError(QStringLiteral("TfrxBarcode: %1 cannot be encoded in %2 (%3)")
                        .arg(quotedValue(value), QString::fromLatin1(symbology.name), reason));
}

bool digitsOnly(const QString& value) {
  return std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The EAN/UPC check digit of Digits: weights 3 and 1 from the right.
QChar eanCheckDigit(const QString& digits) {
  // Callers pass digits only (eanData checks digitsOnly first). Example for 9638507: from the
  // right 7·3+0+5·3+8+3·3+6+9·3 = 86, and (10 − 6) % 10 gives check digit 4; the outer % 10 turns
  // a sum ending in 0 into 0 rather than 10.
  int sum = 0;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // i = 0 is the rightmost digit, so it takes weight 3.
    const int digit = digits[digits.size() - 1 - i].unicode() - u'0';
    sum += digit * (i % 2 == 0 ? 3 : 1);
  }
  return QChar(u'0' + (10 - sum % 10) % 10);
}

// The digits EAN or UPC data libzint gets: without the check digit, which it adds.
QString eanData(const Symbology& symbology, const QString& value) {
  const int n = symbology.dataDigits;
  if (!digitsOnly(value)) refuse(symbology, value, QStringLiteral("digits only"));
  // Checked after digitsOnly, so a length error is reported only for an all-digit value; an empty
  // value fails here because n is never 0 on this path.
  if (value.size() != n && value.size() != n + 1)
    refuse(symbology, value, QStringLiteral("%1 or %2 digits").arg(n).arg(n + 1));
  const QString data = value.left(n);
  // Only a value carrying its check digit is compared; the digit is dropped either way, and
  // libzint computes its own.
  if (value.size() == n + 1 && value[n] != eanCheckDigit(data))
    refuse(symbology, value, QStringLiteral("wrong check digit, expected %1").arg(eanCheckDigit(data)));
  return data;
}

// Only validates; the data passed to libzint stays the value itself. Example: 5 digits pass with
// checkSum (5 + 1 is even), while 5 digits without it are refused.
void checkInterleaved(const Symbology& symbology, const QString& value, bool checkSum) {
  if (!digitsOnly(value)) refuse(symbology, value, QStringLiteral("digits only"));
  if ((value.size() + (checkSum ? 1 : 0)) % 2 != 0)
    refuse(symbology, value,
           checkSum ? QStringLiteral("an odd number of digits, with the check digit")
                    : QStringLiteral("an even number of digits"));
}

bool isAscii(const QString& value) {
  return std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// libzint's message without its "Error NNN: " prefix.
QString zintReason(const char* errtxt) {
  // Compiled once; strips a leading "Error 123: " or "Warning 123: " before the text is used as a
  // refusal reason.
  static const QRegularExpression prefix(QStringLiteral("^(Error|Warning) \\d+: "));
  return QString::fromUtf8(errtxt).remove(prefix).trimmed();
}

// Lets the unique_ptr free the libzint symbol on every exit, including the throw from refuse after
// a failed encode.
struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Each row of encoded_data packs 8 modules per byte, least significant bit first: column 10 is bit
// 2 of byte 1. A linear symbol reads only row 0 and also takes libzint's human-readable text; a
// matrix symbol leaves text empty.
ModuleSymbol modulesOf(const zint_symbol& encoded, bool matrix) {
  ModuleSymbol result;
  result.columns = encoded.width;
  result.rows = matrix ? encoded.rows : 1;
  result.matrix = matrix;
  result.dark.reserve(static_cast<std::size_t>(result.columns) * result.rows);
  for (int row = 0; row < result.rows; ++row)
    for (int column = 0; column < result.columns; ++column)
      result.dark.push_back((encoded.encoded_data[row][column >> 3] >> (column & 7)) & 1);
  if (!matrix) result.text = QString::fromUtf8(reinterpret_cast<const char*>(encoded.text));
  return result;
}

}  // namespace

bool drawnByLibzint(BarcodeType type) { return find(type) != nullptr; }

ModuleSymbol encodeWithLibzint(BarcodeType type, const QString& value, bool checkSum) {
  const Symbology* symbology = find(type);
  // A type missing from the table is refused without a value quote, since there is no symbology
  // name to give.
  if (!symbology) throw ReportError(QStringLiteral("TfrxBarcode: wrong BarcodeType"));
  // Checked before anything else looks at the value, which may be megabytes.
  if (symbology->dataDigits == 0 && value.size() > symbology->maxCharacters)
    refuse(*symbology, value, QStringLiteral("at most %1 characters").arg(symbology->maxCharacters));
  QString data = value;
  // EAN and UPC skip the length check above (their maxCharacters is 0); eanData does their length
  // and check-digit checks instead.
  if (symbology->dataDigits > 0) data = eanData(*symbology, value);
  if (type == BarcodeType::Code_2_5_interleaved) checkInterleaved(*symbology, value, checkSum);
  // Catches an empty value for the symbologies without dataDigits; EAN and UPC values never reach
  // here empty.
  if (data.isEmpty()) refuse(*symbology, value, QStringLiteral("no data"));

  const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) throw ReportError(QStringLiteral("TfrxBarcode: out of memory"));
  symbol->symbology = symbology->zint;
  symbol->input_mode = UNICODE_MODE;
  const bool matrix = type == BarcodeType::CodeDataMatrix || type == BarcodeType::CodeQR;
  if (matrix && !isAscii(data)) symbol->eci = 26;  // UTF-8, declared so readers need not guess
  // With checkSum, option_2 = 1 makes libzint append the check digit that checkInterleaved counted
  // in.
  if (type == BarcodeType::Code_2_5_interleaved && checkSum) symbol->option_2 = 1;
  const QByteArray utf8 = data.toUtf8();
  const int status =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
  // A status below ZINT_ERROR is a warning and the symbol is kept; from ZINT_ERROR up, libzint's
  // own message becomes the reason.
  if (status >= ZINT_ERROR) refuse(*symbology, value, zintReason(symbol->errtxt));
  return modulesOf(*symbol, matrix);
}

}  // namespace guias

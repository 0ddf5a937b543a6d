#include "labels/barcode/zint_symbol.h"
#include "labels/template/report_error.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

QString errorOf(BarcodeType type, const QString& value, bool checkSum = false) {
  try {
    encodeWithLibzint(type, value, checkSum);
  } catch (const ReportError& error) {
    return error.message();
  }
  return {};
}

struct Refused {
  BarcodeType type;
  const char* value;
  bool checkSum;
  const char* message;  // the whole message, or its start when it ends in "("
};

// Values a symbology cannot hold: each is refused with the value, the
// symbology and the reason, never encoded as something else (libzint would
// pad a short EAN value with zeros, or an odd interleaved one with a zero).
TEST(LibzintSymbols, ValuesTheSymbologyCannotHoldAreRefusedWithTheirReason) {
  const Refused cases[] = {
      {BarcodeType::CodeEAN13, "5901234123458", false,
       "TfrxBarcode: \"5901234123458\" cannot be encoded in EAN-13 (wrong check digit, expected 7)"},
      {BarcodeType::CodeEAN13, "59012341234A", false,
       "TfrxBarcode: \"59012341234A\" cannot be encoded in EAN-13 (digits only)"},
      {BarcodeType::CodeEAN13, "59012341234570", false,
       "TfrxBarcode: \"59012341234570\" cannot be encoded in EAN-13 (12 or 13 digits)"},
      {BarcodeType::CodeEAN13, "12345678", false,
       "TfrxBarcode: \"12345678\" cannot be encoded in EAN-13 (12 or 13 digits)"},
      {BarcodeType::CodeEAN13, "", false, "TfrxBarcode: \"\" cannot be encoded in EAN-13 (12 or 13 digits)"},
      {BarcodeType::CodeEAN13, "590123412345+12", false,
       "TfrxBarcode: \"590123412345+12\" cannot be encoded in EAN-13 (digits only)"},
      {BarcodeType::CodeEAN8, "96385075", false,
       "TfrxBarcode: \"96385075\" cannot be encoded in EAN-8 (wrong check digit, expected 4)"},
      {BarcodeType::CodeEAN8, "590123412345", false,
       "TfrxBarcode: \"590123412345\" cannot be encoded in EAN-8 (7 or 8 digits)"},
      {BarcodeType::CodeUPC_A, "036000291453", false,
       "TfrxBarcode: \"036000291453\" cannot be encoded in UPC-A (wrong check digit, expected 2)"},
      {BarcodeType::Code_2_5_interleaved, "12345", false,
       "TfrxBarcode: \"12345\" cannot be encoded in Interleaved 2 of 5 (an even number of digits)"},
      {BarcodeType::Code_2_5_interleaved, "123456", true,
       "TfrxBarcode: \"123456\" cannot be encoded in Interleaved 2 of 5 (an odd number of digits, with the check "
       "digit)"},
      {BarcodeType::Code_2_5_interleaved, "12A4", false,
       "TfrxBarcode: \"12A4\" cannot be encoded in Interleaved 2 of 5 (digits only)"},
      {BarcodeType::Code128B, "中文", false, "TfrxBarcode: \"中文\" cannot be encoded in Code 128 ("},
      {BarcodeType::Code128B, "", false, "TfrxBarcode: \"\" cannot be encoded in Code 128 (no data)"},
      {BarcodeType::CodeQR, nullptr, false, "cannot be encoded in QR Code ("},
      {BarcodeType::CodeDataMatrix, nullptr, false, "cannot be encoded in DataMatrix ("},
  };
  for (const Refused& c : cases) {
    // No value: one far beyond the symbology's largest symbol.
    const QString value = c.value ? QString::fromUtf8(c.value) : QString(8000, QLatin1Char('x'));
    const QString message = errorOf(c.type, value, c.checkSum);
    const QString expected = QString::fromUtf8(c.message);
    if (expected.endsWith(QLatin1Char('(')))
      EXPECT_TRUE(message.contains(expected) && message.endsWith(QLatin1Char(')'))) << message.toStdString();
    else
      EXPECT_EQ(message, expected);
  }
}

// A value past what the symbology's largest symbol holds is refused before
// libzint sees it, the message quoting its start and its length only.
TEST(LibzintSymbols, ValuesPastTheSymbologysLengthAreRefusedWithTheirStartOnly) {
  const QString huge(4 << 20, u'7');
  const struct {
    BarcodeType type;
    int limit;
    const char* name;
  } cases[] = {
      {BarcodeType::Code128B, 160, "Code 128"},
      {BarcodeType::Code_2_5_interleaved, 90, "Interleaved 2 of 5"},
      {BarcodeType::CodeDataMatrix, 3116, "DataMatrix"},
      {BarcodeType::CodeQR, 7089, "QR Code"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(c.type, huge),
              QStringLiteral("TfrxBarcode: \"77777777777777777777777777777777...\" (4194304 characters) cannot be "
                             "encoded in %1 (at most %2 characters)")
                  .arg(QLatin1String(c.name))
                  .arg(c.limit));
    // At the limit libzint decides (Code 128 holds 160 characters only where they pack).
    EXPECT_FALSE(errorOf(c.type, huge.left(c.limit)).contains(QStringLiteral("at most"))) << c.name;
  }
  EXPECT_EQ(errorOf(BarcodeType::CodeEAN13, huge),
            QStringLiteral("TfrxBarcode: \"77777777777777777777777777777777...\" (4194304 characters) cannot be "
                           "encoded in EAN-13 (12 or 13 digits)"));
}

struct Encoded {
  BarcodeType type;
  const char* value;
  bool checkSum;
  int columns;
  int rows;
  const char* text;
};

// EAN and UPC values take their check digit, given or not; a matrix symbol
// is square and has no text line.
TEST(LibzintSymbols, ValuesGiveTheirModulesAndTheirReadableLine) {
  const Encoded cases[] = {
      {BarcodeType::CodeEAN13, "590123412345", false, 95, 1, "5901234123457"},
      {BarcodeType::CodeEAN13, "5901234123457", false, 95, 1, "5901234123457"},
      {BarcodeType::CodeEAN8, "9638507", false, 67, 1, "96385074"},
      {BarcodeType::CodeEAN8, "96385074", false, 67, 1, "96385074"},
      {BarcodeType::CodeUPC_A, "03600029145", false, 95, 1, "036000291452"},
      {BarcodeType::Code_2_5_interleaved, "1234567", true, 81, 1, "12345670"},
      {BarcodeType::Code128B, "Año 5", false, 101, 1, "Año 5"},
      {BarcodeType::CodeQR, "https://example.com/item/A-1001", false, 25, 25, ""},
      {BarcodeType::CodeQR, "Señal ✓", false, 21, 21, ""},
      {BarcodeType::CodeDataMatrix, "A-1001", false, 12, 12, ""},
  };
  for (const Encoded& c : cases) {
    SCOPED_TRACE(c.value);
    const ModuleSymbol symbol = encodeWithLibzint(c.type, QString::fromUtf8(c.value), c.checkSum);
    EXPECT_EQ(symbol.columns, c.columns);
    EXPECT_EQ(symbol.rows, c.rows);
    EXPECT_EQ(symbol.matrix, c.rows > 1);
    EXPECT_EQ(symbol.text, QString::fromUtf8(c.text));
    EXPECT_EQ(symbol.dark.size(), static_cast<std::size_t>(c.columns * c.rows));
    EXPECT_TRUE(symbol.isDark(0, 0)) << "a symbol starts with a dark module";
  }
}

}  // namespace

}  // namespace guias

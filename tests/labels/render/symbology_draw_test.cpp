// Barcode objects that keep their bounds: what a value the symbology cannot
// hold draws, and what the drawing of a page answers.
#include "labels/barcode/barcode_encoding.h"
#include "labels/render/barcode_draw.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/page.h"
#include "tests/labels/render/label_pages.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

class SymbologyDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { requireMetricCompatibleArial(); }
};

struct BadValue {
  BarcodeType type;
  bool fitToBounds;
  const char* value;
  const char* error;
};

// The error text in red in place of the symbol: no bar, no text band, and
// the object keeps its bounds.
TEST_F(SymbologyDrawTest, ValueTheSymbologyCannotHoldDrawsItsErrorAndNoSymbol) {
  const BadValue cases[] = {
      {BarcodeType::CodeEAN13, true, "5901234123458",
       "TfrxBarcode: \"5901234123458\" cannot be encoded in EAN-13 (wrong check digit, expected 7)"},
      {BarcodeType::CodeEAN13, false, "ABC", "TfrxBarcode: \"ABC\" cannot be encoded in EAN-13 (digits only)"},
      {BarcodeType::CodeUPC_A, true, "1234567890123",
       "TfrxBarcode: \"1234567890123\" cannot be encoded in UPC-A (11 or 12 digits)"},
      {BarcodeType::Code39, true, "abc", "TfrxBarcode: \"abc\" cannot be encoded in Code 39"},
  };
  for (const BadValue& c : cases) {
    SCOPED_TRACE(c.value);
    BarcodeView view;
    view.barType = c.type;
    view.fitToBounds = c.fitToBounds;
    view.text = QString::fromUtf8(c.value);
    view.setBounds(100, 40, 150, 80);
    EXPECT_EQ(encodeBarcodeView(view), QString::fromUtf8(c.error));
    RecordingCanvas canvas(203, 203, true);
    EXPECT_EQ(drawBarCodeView(view, canvas, {203 / 96.0, 203 / 96.0, 0, 0}), QString::fromUtf8(c.error));
    EXPECT_EQ(QRectF(view.left(), view.top(), view.width(), view.height()), QRectF(100, 40, 150, 80));
    EXPECT_TRUE(canvas.fills().empty());
    EXPECT_TRUE(canvas.polygons().empty());
    ASSERT_FALSE(canvas.texts().empty());
    QString shown;
    for (const auto& text : canvas.texts()) {
      EXPECT_EQ(text.font.color, QColor(Qt::red));
      shown += (shown.isEmpty() ? "" : " ") + text.text;
    }
    EXPECT_EQ(shown, QString::fromUtf8(c.error)) << "word-wrapped inside the object";
  }
}

// The drawing of each prepared page answers the error of its symbol, which
// the print reports (guias-print exits 2 on it).
TEST_F(SymbologyDrawTest, DrawingAPageAnswersTheValueItsSymbologyCannotHold) {
  LabelPages label({{QStringLiteral("A-1"), QStringLiteral("UNO"), QStringLiteral("5901234123457")},
                    {QStringLiteral("A-2"), QStringLiteral("DOS"), QStringLiteral("59012341234X")}},
                   [](ReportPage& page) {
                     BarcodeView& barCode = LabelPages::barCode(page);
                     barCode.barType = BarcodeType::CodeEAN13;
                     barCode.fitToBounds = true;
                   });
  RecordingCanvas canvas(203, 203, true);
  EXPECT_EQ(label.draw(0, canvas), QStringList());
  EXPECT_EQ(label.draw(1, canvas),
            QStringList{QStringLiteral("TfrxBarcode: \"59012341234X\" cannot be encoded in EAN-13 (digits only)")});
}

// With fitToBounds off, a Code 39 object still takes its symbol's width;
// with it on, it keeps its bounds and its symbol fits inside them.
TEST_F(SymbologyDrawTest, FitToBoundsKeepsACode39ObjectsWidth) {
  for (const bool fit : {false, true}) {
    BarcodeView view;
    view.fitToBounds = fit;
    view.setBounds(100, 40, 300, 80);
    encodeBarcodeView(view);
    RecordingCanvas canvas(203, 203, true);
    drawBarCodeView(view, canvas, {203 / 96.0, 203 / 96.0, 0, 0});
    EXPECT_EQ(view.width(), fit ? 300 : 129);
    if (!fit) continue;
    QRectF ink;
    for (const auto& fill : canvas.fills()) ink |= fill.device;
    EXPECT_TRUE(canvas.polygons().empty());
    const double scale = 203 / 96.0;
    EXPECT_EQ(ink.left(), qRound(100 * scale));
    EXPECT_EQ(ink.width(), 129 * (qRound(300 * scale) / 129)) << "whole pixels per module, as many as fit";
  }
}

}  // namespace

}  // namespace guias

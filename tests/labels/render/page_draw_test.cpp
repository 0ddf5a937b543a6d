/*
 * Tests drawing of the built-in label through LabelPages onto a RecordingCanvas, which records
 * texts, polygons, fills and clip changes in device units. These tests check the memo text
 * rectangle, what one page paints at scale one, barcode widths fixed by the fill, printer and
 * metafile behaviour, mirror margins, macro expansion at draw time, and out-of-range pages.
 * BarCodeViewTest checks encodeBarcodeView and drawBarCodeView on a lone view. The device numbers
 * depend on font metrics, so every fixture first requires a metric-compatible Arial.
 */
#include "labels/render/page_draw.h"
#include "labels/barcode/barcode_encoding.h"
#include "labels/render/barcode_draw.h"
#include "labels/render/memo_draw.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"
#include "platform/canvas_font.h"
#include "tests/labels/render/label_pages.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

namespace guias {

namespace {

// Its eight-digit bars value builds a symbol that fits the template's 129-unit barcode.
const LabelItem screw{QStringLiteral("A-1001"), QStringLiteral("TORNILLO HEXAGONAL 1/4"), QStringLiteral("12345678")};

// The canvas's texts in the order they were drawn.
QStringList texts(const RecordingCanvas& canvas) {
  QStringList result;
  for (const auto& t : canvas.texts()) result << t.text;
  return result;
}

// A default QRectF is null, so the union starts at the first polygon; with no polygons the result
// stays null.
QRectF barsExtent(const RecordingCanvas& canvas) {
  QRectF extent;
  for (const auto& p : canvas.polygons()) extent |= p.deviceCells;
  return extent;
}

class PageDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { requireMetricCompatibleArial(); }
};

// 337 units wide at scale one; stretched by 6.25, 6.25 * 337 = 2106.25 rounds to 2106.
TEST_F(PageDrawTest, DescriptionTextRectangleRunsFrom21To358) {
  LabelPages label({screw});
  std::unique_ptr<ReportPage> page = label.pages().getPage(0);
  RecordingCanvas canvas;
  MemoView& description = LabelPages::memo(*page, LabelNames::description);
  const DeviceRect rect = memoTextRect(description, beginDraw(description, canvas, {}));
  EXPECT_EQ(rect, (DeviceRect{21, 9, 358, 42}));
  EXPECT_EQ(qRound(6.25 * rect.width()), 2106) << "the width lines break beyond";
}

// An empty mapping draws at scale one with no offset, so device units equal page units.
TEST_F(PageDrawTest, LabelPaintsOnlyMemoTextAndTheSymbolAtScaleOne) {
  LabelPages label({screw});
  RecordingCanvas canvas;
  label.draw(0, canvas);

  EXPECT_EQ(barsExtent(canvas), QRectF(19, 38, 129, 73)) << "BarCode2 129 units wide at its left edge";
  ASSERT_EQ(canvas.fills().size(), 1u) << "only the symbol's text band; no backgrounds, no frames";
  EXPECT_EQ(canvas.fills()[0].device.top(), 38 + 72) << "72 units of bars remain above it";
  EXPECT_EQ(texts(canvas),
            (QStringList{QStringLiteral("12345678"), screw.name, screw.code, QStringLiteral("CODIGO:")}));
  EXPECT_EQ(canvas.texts()[0].deviceAt.y(), 38 + 74) << "the symbol's text cell";
  EXPECT_EQ(canvas.texts()[1].at, QPoint(21, 9));
  EXPECT_EQ(canvas.texts()[1].clip, QRect(21, 9, 337, 33));
  EXPECT_TRUE(canvas.texts()[2].font.bold) << "Memo2 is bold";
  EXPECT_FALSE(canvas.texts()[3].font.bold) << "Memo3 takes the band's plain font";
  EXPECT_EQ(canvas.texts()[3].font.height, 13);

  ASSERT_EQ(canvas.clipRects().size(), 1u);
  EXPECT_EQ(canvas.clipRects()[0], QRect(0, 0, 377, 188)) << "narrowed to the paper";
  EXPECT_FALSE(canvas.clip().has_value()) << "and restored";
  EXPECT_EQ(canvas.clipDepth(), 0);
}

// A 13-digit value widens the barcode from 129 to 194 at the fill, keeping its left edge at 19.
// The stored page holds that width, and drawing it does not change it. The template page is not
// changed.
TEST_F(PageDrawTest, LongValueWidensToTheRightAsThePreparedPageHoldsIt) {
  LabelPages label({{screw.code, screw.name, QStringLiteral("7501234567890")}});
  RecordingCanvas canvas;
  label.draw(0, canvas);
  EXPECT_EQ(barsExtent(canvas).left(), 19);
  EXPECT_EQ(barsExtent(canvas).width(), 194);
  canvas.clear();
  label.draw(0, canvas);
  EXPECT_EQ(barsExtent(canvas).left(), 19) << "a second drawing moves nothing";
  EXPECT_EQ(barsExtent(canvas).width(), 194);
  EXPECT_EQ(LabelPages::barCode(*label.pages().getPage(0)).width(), 194) << "sized by the fill, not by drawing";
  EXPECT_EQ(LabelPages::barCode(label.templatePage()).width(), 129) << "the template keeps its width";
}

// The printer mapping scales by 203/96 and shifts by -10, -12. The caption's printable flag is
// cleared in the template, so every page inherits it. The description's 8 points at 203 dpi are 8
// / 72 * 203 = 22.56, which rounds to 23.
TEST_F(PageDrawTest, PrinterCanvasKeepsItsClippingAndSkipsUnprintableViews) {
  LabelPages label({screw}, [](ReportPage& page) { LabelPages::memo(page, LabelNames::caption).printable = false; });
  RecordingCanvas printer(203, 203, /*Printer=*/true);
  label.draw(0, printer, {203 / 96.0, 203 / 96.0, -10, -12});
  EXPECT_TRUE(printer.clipRects().empty());
  EXPECT_FALSE(texts(printer).contains(QStringLiteral("CODIGO:")));
  EXPECT_EQ(printer.texts()[1].font.height, 23) << "the description in 8 points at 203 dpi";

  RecordingCanvas image(203, 203);
  label.draw(0, image, {203 / 96.0, 203 / 96.0, 0, 0});
  EXPECT_TRUE(texts(image).contains(QStringLiteral("CODIGO:"))) << "not printable, still drawn elsewhere";
}

// With the metafile flag set, all four texts are drawn despite the same tiny clip.
TEST_F(PageDrawTest, ObjectsWellOutsideTheClipAreNotDrawnExceptOnMetafiles) {
  LabelPages label({screw});
  RecordingCanvas canvas;
  // Only the description memo, widened by 20 pixels, reaches this corner.
  canvas.intersectClipRect(QRect(370, 0, 5, 5));
  label.draw(0, canvas);
  EXPECT_EQ(texts(canvas), QStringList{screw.name});
  EXPECT_TRUE(canvas.polygons().empty());

  RecordingCanvas metafile;
  metafile.setMetafile(true);
  metafile.intersectClipRect(QRect(370, 0, 5, 5));
  label.draw(0, metafile);
  EXPECT_EQ(texts(metafile).size(), 4);
}

// Pages 0 and 2 keep the 10-unit left margin; page 1 draws at 19. The stored page still holds
// leftMargin 10, so the swap is made only when drawing.
TEST_F(PageDrawTest, MirrorMarginsSwapOnEverySecondPageOnly) {
  LabelPages label({screw, screw, screw}, [](ReportPage& page) {
    page.leftMargin = 10;
    page.mirrorMargins = true;
  });
  std::vector<double> lefts;
  for (int index = 0; index < 3; ++index) {
    RecordingCanvas canvas;
    label.draw(index, canvas);
    lefts.push_back(barsExtent(canvas).left());
  }
  EXPECT_EQ(lefts, (std::vector<double>{57, 19, 57})) << "Round(18.89765 + 10 * 3.77953) = 57";
  EXPECT_EQ(label.pages().getPage(1)->leftMargin, 10);
}

// Only where a memo's own text says them (the places the fill recorded): an
// item's name saying the same prints as it is.
TEST_F(PageDrawTest, MacrosOfAMemosOwnTextTakeTheirValuesAtDrawTime) {
  const QString macros = QStringLiteral("Hoja [totalpages#] de [TOTALPAGES#] [CopyName#]");
  LabelPages label({{screw.code, macros, screw.bars}, screw}, [&macros](ReportPage& page) {
    MemoView& caption = LabelPages::memo(page, LabelNames::caption);
    caption.memo = QStringList{macros};
    caption.macros = {{0, 5}, {0, 22}, {0, 36}};
  });
  // With copyNo 2, [CopyName#] takes the value of CopyName2. Two items make the total page count
  // 2, in either case of the macro name.
  label.variables().set(QStringLiteral("CopyName2"), QStringLiteral("COPIA"));
  label.pages().copyNo = 2;
  RecordingCanvas canvas;
  label.draw(0, canvas);
  QString drawn = texts(canvas).join(u' ');
  EXPECT_TRUE(drawn.contains(QStringLiteral("Hoja 2 de 2 COPIA"))) << drawn.toStdString();
  EXPECT_TRUE(drawn.contains(macros)) << "the item's name is data: " << drawn.toStdString();

  canvas.clear();
  // With copyNo 1 no CopyName1 exists, so the caption's macro expands to nothing. The single
  // remaining "[CopyName#]" is the item name's.
  label.pages().copyNo = 1;
  label.draw(0, canvas);
  drawn = texts(canvas).join(u' ');
  EXPECT_TRUE(drawn.contains(QStringLiteral("Hoja 2 de 2"))) << drawn.toStdString();
  EXPECT_EQ(drawn.count(QStringLiteral("[CopyName#]")), 1) << "no such variable: nothing; " << drawn.toStdString();
  // Expansion does not change the stored page: the caption still holds the raw macro text.
  EXPECT_EQ(LabelPages::memo(*label.pages().getPage(0), LabelNames::caption).memo.at(0), macros);
}

// One page is stored, so indices 1 and -1 both fall outside it. Neither draws text or narrows the
// clip.
TEST_F(PageDrawTest, PageOutsideTheStoreDrawsNothing) {
  LabelPages label({screw});
  RecordingCanvas canvas;
  label.draw(1, canvas);
  label.draw(-1, canvas);
  EXPECT_TRUE(canvas.texts().empty());
  EXPECT_TRUE(canvas.clipRects().empty());
}

class BarCodeViewTest : public PageDrawTest {
 protected:
  // Bounds 100, 40, 129 x 87 and a font of height -11, close to the label's barcode. Callers set
  // the value and alignment.
  static BarcodeView view(const QString& text) {
    BarcodeView barCode;
    barCode.setBounds(100, 40, 129, 87);
    barCode.text = text;
    Font font;
    font.height = -11;
    barCode.setFont(font);
    return barCode;
  }
};

// The value "1" encodes 38 units wide. With right alignment the left edge becomes 100 + 129 - 38 =
// 191; centred it becomes 100 + 91 / 2 = 145.5. Zoom 2 gives 76 units. A quarter turn moves the
// symbol's length into the height (38) and keeps the width at 129 and the left edge at 100.
TEST_F(BarCodeViewTest, EncodingSizesKeepingTheChosenEdgeAndDrawingMovesNothing) {
  struct Row {
    const char* name;
    HAlign hAlign;
    double zoom;
    int rotation;
    double left, width, height, zoomAfter;
  };
  const Row rows[] = {
      {"left edge stays", HAlign::Left, 1, 0, 100, 38, 87, 1},
      {"right edge stays", HAlign::Right, 1, 0, 100 + 129 - 38, 38, 87, 1},
      {"centre stays", HAlign::Center, 1, 0, 100 + (129 - 38) / 2.0, 38, 87, 1},
      {"zoom 0 counts and is stored as 1", HAlign::Left, 0, 0, 100, 38, 87, 1},
      {"zoom 2 doubles every module", HAlign::Left, 2, 0, 100, 76, 87, 2},
      {"a quarter turn sets the height", HAlign::Right, 1, 90, 100, 129, 38, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BarcodeView barCode = view(QStringLiteral("1"));
    barCode.hAlign = row.hAlign;
    barCode.zoom = row.zoom;
    barCode.rotation = row.rotation;
    // An empty answer means the encoding succeeded; any other text is the error.
    EXPECT_TRUE(encodeBarcodeView(barCode).isEmpty());
    RecordingCanvas canvas;
    // Two drawings in a row must leave left, size and zoom exactly as the encoding set them.
    for (int draw = 0; draw < 2; ++draw) {
      EXPECT_TRUE(drawBarCodeView(barCode, canvas, {}).isEmpty());
      EXPECT_DOUBLE_EQ(barCode.left(), row.left) << "drawing " << draw + 1;
      EXPECT_DOUBLE_EQ(barCode.width(), row.width);
      EXPECT_DOUBLE_EQ(barCode.height(), row.height);
      EXPECT_DOUBLE_EQ(barCode.zoom, row.zoomAfter);
    }
  }
}

TEST_F(BarCodeViewTest, RatioIsClampedInTheGeneratorOnly) {
  BarcodeView barCode = view(QStringLiteral("12345678"));
  barCode.wideBarRatio = 5.0;
  EXPECT_TRUE(encodeBarcodeView(barCode).isEmpty());
  // 16 * 8 + 31 = 159 units, with the ratio capped inside the generator. The view keeps the 5.0 it
  // was given.
  EXPECT_EQ(barCode.width(), 16 * 8 + 31);
  EXPECT_EQ(barCode.wideBarRatio, 5.0);
}

// Drawn unencoded, as no fill left it: the error found at its bounds as they stand.
TEST_F(BarCodeViewTest, SymbolThatCannotBeBuiltShowsItsErrorInRed) {
  BarcodeView barCode = view(QStringLiteral("12345678"));
  barCode.barType = BarcodeType::Code128A;
  RecordingCanvas canvas;
  QString error;
  // The error comes back as text and is also drawn, and no exception escapes.
  EXPECT_NO_THROW(error = drawBarCodeView(barCode, canvas, {}));
  EXPECT_TRUE(error.startsWith(QStringLiteral("TfrxBarcode:")));
  EXPECT_EQ(barCode.width(), 129) << "the size stays as it was";
  EXPECT_TRUE(canvas.polygons().empty());
  ASSERT_FALSE(canvas.texts().empty());
  EXPECT_EQ(canvas.texts()[0].font.color, QColor(Qt::red));
  EXPECT_TRUE(error.startsWith(canvas.texts()[0].text)) << "the text drawn is the one answered";
  // The error text starts 2 units in from the view's top-left corner at 100, 40.
  EXPECT_EQ(canvas.texts()[0].at, QPoint(102, 42));
}

TEST_F(BarCodeViewTest, RealBoundsWidenByTheTextsOverhang) {
  // Text wider than its symbol: a value that builds no symbol keeps the
  // object's own width, here as narrow as an empty symbol.
  BarcodeView barCode = view(QStringLiteral("abcdefghijklmnop"));
  barCode.setWidth(25);
  encodeBarcodeView(barCode);
  const QRectF bounds = barCodeRealBounds(barCode);
  EXPECT_EQ(barCode.width(), 25) << "no symbol: the size stays as it was";
  CanvasFont font;
  font.height = 11;
  const int textWidth = CanvasFontMetrics(font).cumulativeAdvances(QStringLiteral("abcdefghijklmnop")).back();
  // Half the text's excess over the 25-unit width, rounded, plus 2, widens the bounds on each
  // side.
  const double overhang = static_cast<int>(std::nearbyint((textWidth - 25) / 2.0)) + 2;
  EXPECT_EQ(bounds, QRectF(100 - overhang, 40, 25 + 2 * overhang, 87));
  barCode = view(QStringLiteral("12345678"));
  encodeBarcodeView(barCode);
  // The digits' symbol fills the 129 units, so the real bounds equal the object's own bounds.
  EXPECT_EQ(barCodeRealBounds(barCode), QRectF(100, 40, 129, 87));
}

}  // namespace

}  // namespace guias

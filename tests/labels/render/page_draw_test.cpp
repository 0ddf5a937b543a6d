#include "labels/render/barcode_draw.h"
#include "labels/render/memo_draw.h"
#include "labels/render/page_draw.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"
#include "labels/template/variables.h"
#include "platform/canvas_font.h"
#include "tests/labels/render/label_pages.h"
#include "tests/support/gui_application.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

namespace {

const TLabelItem Screw{QStringLiteral("A-1001"), QStringLiteral("TORNILLO HEXAGONAL 1/4"),
                       QStringLiteral("12345678")};

QStringList Texts(const TRecordingCanvas& Canvas) {
  QStringList Result;
  for (const auto& T : Canvas.Texts()) Result << T.Text;
  return Result;
}

QRectF BarsExtent(const TRecordingCanvas& Canvas) {
  QRectF Extent;
  for (const auto& P : Canvas.Polygons()) Extent |= P.DeviceCells;
  return Extent;
}

class PageDrawTest : public ::testing::Test {
protected:
  void SetUp() override { RequireMetricCompatibleArial(); }
};

TEST_F(PageDrawTest, DescriptionTextRectangleRunsFrom21To358) {
  TLabelPages Label({Screw});
  std::unique_ptr<TfrxReportPage> Page = Label.Pages().GetPage(0);
  TRecordingCanvas Canvas;
  TfrxMemoView& Description = TLabelPages::Memo(*Page, LabelNames::Description);
  const TDeviceRect Rect = MemoTextRect(Description, BeginDraw(Description, Canvas, 1, 1, 0, 0));
  EXPECT_EQ(Rect, (TDeviceRect{21, 9, 358, 42}));
  EXPECT_EQ(qRound(6.25 * Rect.Width()), 2106) << "the width lines break beyond";
}

TEST_F(PageDrawTest, LabelPaintsOnlyMemoTextAndTheSymbolAtScaleOne) {
  TLabelPages Label({Screw});
  TRecordingCanvas Canvas;
  DrawPage(Label.Pages(), 0, Canvas, 1, 1, 0, 0);

  EXPECT_EQ(BarsExtent(Canvas), QRectF(19, 38, 129, 73)) << "BarCode2 129 units wide at its left edge";
  ASSERT_EQ(Canvas.Fills().size(), 1u) << "only the symbol's text band; no backgrounds, no frames";
  EXPECT_EQ(Canvas.Fills()[0].Device.top(), 38 + 72) << "72 units of bars remain above it";
  EXPECT_EQ(Texts(Canvas), (QStringList{QStringLiteral("12345678"), Screw.Name, Screw.Code,
                                        QStringLiteral("CODIGO:")}));
  EXPECT_EQ(Canvas.Texts()[0].DeviceAt.y(), 38 + 74) << "the symbol's text cell";
  EXPECT_EQ(Canvas.Texts()[1].At, QPoint(21, 9));
  EXPECT_EQ(Canvas.Texts()[1].Clip, QRect(21, 9, 337, 33));
  EXPECT_TRUE(Canvas.Texts()[2].Font.Bold) << "Memo2 is bold";
  EXPECT_FALSE(Canvas.Texts()[3].Font.Bold) << "Memo3 takes the band's plain font";
  EXPECT_EQ(Canvas.Texts()[3].Font.Height, 13);

  ASSERT_EQ(Canvas.ClipRects().size(), 1u);
  EXPECT_EQ(Canvas.ClipRects()[0], QRect(0, 0, 377, 188)) << "narrowed to the paper";
  EXPECT_FALSE(Canvas.Clip().has_value()) << "and restored";
  EXPECT_EQ(Canvas.ClipDepth(), 0);
}

TEST_F(PageDrawTest, LongValueWidensToTheRightWithoutTouchingThePreparedPage) {
  TLabelPages Label({{Screw.Code, Screw.Name, QStringLiteral("7501234567890")}});
  TRecordingCanvas Canvas;
  DrawPage(Label.Pages(), 0, Canvas, 1, 1, 0, 0);
  EXPECT_EQ(BarsExtent(Canvas).left(), 19);
  EXPECT_EQ(BarsExtent(Canvas).width(), 194);
  Canvas.Clear();
  DrawPage(Label.Pages(), 0, Canvas, 1, 1, 0, 0);
  EXPECT_EQ(BarsExtent(Canvas).left(), 19) << "a second drawing moves nothing";
  EXPECT_EQ(TLabelPages::BarCode(*Label.Pages().GetPage(0)).Width(), 129)
      << "the store keeps the template's width; drawing sized a copy";
}

TEST_F(PageDrawTest, PrinterCanvasKeepsItsClippingAndSkipsUnprintableViews) {
  TLabelPages Label({Screw}, [](TfrxReportPage& Page) { TLabelPages::Memo(Page, LabelNames::Caption).Printable = false; });
  TRecordingCanvas Printer(203, 203, /*Printer=*/true);
  DrawPage(Label.Pages(), 0, Printer, 203 / 96.0, 203 / 96.0, -10, -12);
  EXPECT_TRUE(Printer.ClipRects().empty());
  EXPECT_FALSE(Texts(Printer).contains(QStringLiteral("CODIGO:")));
  EXPECT_EQ(Printer.Texts()[1].Font.Height, 23) << "the description in 8 points at 203 dpi";

  TRecordingCanvas Image(203, 203);
  DrawPage(Label.Pages(), 0, Image, 203 / 96.0, 203 / 96.0, 0, 0);
  EXPECT_TRUE(Texts(Image).contains(QStringLiteral("CODIGO:"))) << "not printable, still drawn elsewhere";
}

TEST_F(PageDrawTest, ObjectsWellOutsideTheClipAreNotDrawnExceptOnMetafiles) {
  TLabelPages Label({Screw});
  TRecordingCanvas Canvas;
  // Only the description memo, widened by 20 pixels, reaches this corner.
  Canvas.IntersectClipRect(QRect(370, 0, 5, 5));
  DrawPage(Label.Pages(), 0, Canvas, 1, 1, 0, 0);
  EXPECT_EQ(Texts(Canvas), QStringList{Screw.Name});
  EXPECT_TRUE(Canvas.Polygons().empty());

  TRecordingCanvas Metafile;
  Metafile.SetMetafile(true);
  Metafile.IntersectClipRect(QRect(370, 0, 5, 5));
  DrawPage(Label.Pages(), 0, Metafile, 1, 1, 0, 0);
  EXPECT_EQ(Texts(Metafile).size(), 4);
}

TEST_F(PageDrawTest, MirrorMarginsSwapOnEverySecondPageOnly) {
  TLabelPages Label({Screw, Screw, Screw}, [](TfrxReportPage& Page) {
    Page.LeftMargin = 10;
    Page.MirrorMargins = true;
  });
  std::vector<double> Lefts;
  for (int Index = 0; Index < 3; ++Index) {
    TRecordingCanvas Canvas;
    DrawPage(Label.Pages(), Index, Canvas, 1, 1, 0, 0);
    Lefts.push_back(BarsExtent(Canvas).left());
  }
  EXPECT_EQ(Lefts, (std::vector<double>{57, 19, 57})) << "Round(18.89765 + 10 * 3.77953) = 57";
  EXPECT_EQ(Label.Pages().GetPage(1)->LeftMargin, 10);
}

TEST_F(PageDrawTest, MacrosInATextTakeTheirValuesAtDrawTime) {
  TLabelPages Label({{Screw.Code, QStringLiteral("Hoja [totalpages#] de [TOTALPAGES#] [CopyName#]"), Screw.Bars},
                     Screw});
  frxGlobalVariables().Set(QStringLiteral("CopyName2"), QStringLiteral("COPIA"));
  Label.Pages().CopyNo = 2;
  TRecordingCanvas Canvas;
  DrawPage(Label.Pages(), 0, Canvas, 1, 1, 0, 0);
  frxGlobalVariables().Clear();
  EXPECT_TRUE(Texts(Canvas).contains(QStringLiteral("Hoja 2 de 2 COPIA")));

  Canvas.Clear();
  Label.Pages().CopyNo = 1;
  DrawPage(Label.Pages(), 0, Canvas, 1, 1, 0, 0);
  EXPECT_TRUE(Texts(Canvas).contains(QStringLiteral("Hoja 2 de 2 "))) << "no such variable: nothing";
  EXPECT_EQ(TLabelPages::Memo(*Label.Pages().GetPage(0), LabelNames::Description).Memo.at(0),
            QStringLiteral("Hoja [totalpages#] de [TOTALPAGES#] [CopyName#]"));
}

TEST_F(PageDrawTest, PageOutsideTheStoreDrawsNothing) {
  TLabelPages Label({Screw});
  TRecordingCanvas Canvas;
  DrawPage(Label.Pages(), 1, Canvas, 1, 1, 0, 0);
  DrawPage(Label.Pages(), -1, Canvas, 1, 1, 0, 0);
  EXPECT_TRUE(Canvas.Texts().empty());
  EXPECT_TRUE(Canvas.ClipRects().empty());
}

class BarCodeViewTest : public PageDrawTest {
protected:
  static TfrxBarCodeView View(const QString& Text) {
    TfrxBarCodeView BarCode;
    BarCode.SetBounds(100, 40, 129, 87);
    BarCode.Text = Text;
    TfrxFont Font;
    Font.Height = -11;
    BarCode.SetFont(Font);
    return BarCode;
  }
};

TEST_F(BarCodeViewTest, SizingKeepsTheChosenEdgeAndIsStable) {
  struct TRow {
    const char* Name;
    TfrxHAlign HAlign;
    double Zoom;
    int Rotation;
    double Left, Width, Height, ZoomAfter;
  };
  const TRow Rows[] = {
      {"left edge stays", haLeft, 1, 0, 100, 38, 87, 1},
      {"right edge stays", haRight, 1, 0, 100 + 129 - 38, 38, 87, 1},
      {"centre stays", haCenter, 1, 0, 100 + (129 - 38) / 2.0, 38, 87, 1},
      {"zoom 0 counts and is stored as 1", haLeft, 0, 0, 100, 38, 87, 1},
      {"zoom 2 doubles every module", haLeft, 2, 0, 100, 76, 87, 2},
      {"a quarter turn sets the height", haRight, 1, 90, 100, 129, 38, 1},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    TfrxBarCodeView BarCode = View(QStringLiteral("1"));
    BarCode.HAlign = Row.HAlign;
    BarCode.Zoom = Row.Zoom;
    BarCode.Rotation = Row.Rotation;
    TRecordingCanvas Canvas;
    for (int Draw = 0; Draw < 2; ++Draw) {
      DrawBarCodeView(BarCode, Canvas, 1, 1, 0, 0, false);
      EXPECT_DOUBLE_EQ(BarCode.Left(), Row.Left) << "drawing " << Draw + 1;
      EXPECT_DOUBLE_EQ(BarCode.Width(), Row.Width);
      EXPECT_DOUBLE_EQ(BarCode.Height(), Row.Height);
      EXPECT_DOUBLE_EQ(BarCode.Zoom, Row.ZoomAfter);
    }
  }
}

TEST_F(BarCodeViewTest, RatioIsClampedInTheGeneratorOnly) {
  TfrxBarCodeView BarCode = View(QStringLiteral("12345678"));
  BarCode.WideBarRatio = 5.0;
  EXPECT_TRUE(SizeBarCodeView(BarCode).isEmpty());
  EXPECT_EQ(BarCode.Width(), 16 * 8 + 31);
  EXPECT_EQ(BarCode.WideBarRatio, 5.0);
}

TEST_F(BarCodeViewTest, SymbolThatCannotBeBuiltShowsItsErrorInRed) {
  TfrxBarCodeView BarCode = View(QStringLiteral("12345678"));
  BarCode.BarType = bcCode128A;
  TRecordingCanvas Canvas;
  EXPECT_NO_THROW(DrawBarCodeView(BarCode, Canvas, 1, 1, 0, 0, false));
  EXPECT_EQ(BarCode.Width(), 129) << "the size stays as it was";
  EXPECT_TRUE(Canvas.Polygons().empty());
  ASSERT_FALSE(Canvas.Texts().empty());
  EXPECT_EQ(Canvas.Texts()[0].Font.Color, QColor(Qt::red));
  EXPECT_TRUE(Canvas.Texts()[0].Text.startsWith(QStringLiteral("TfrxBarcode:")));
  EXPECT_EQ(Canvas.Texts()[0].At, QPoint(102, 42));
}

TEST_F(BarCodeViewTest, RealBoundsWidenByTheTextsOverhang) {
  TfrxBarCodeView BarCode = View(QStringLiteral("abcdefghijklmnop"));
  const QRectF Bounds = BarCodeRealBounds(BarCode);
  EXPECT_EQ(BarCode.Width(), 25) << "nothing encodable: start and stop";
  TCanvasFont Font;
  Font.Height = 11;
  const int TextWidth = TCanvasFontMetrics(Font).CumulativeAdvances(QStringLiteral("abcdefghijklmnop")).back();
  const double Overhang = static_cast<int>(std::nearbyint((TextWidth - 25) / 2.0)) + 2;
  EXPECT_EQ(Bounds, QRectF(100 - Overhang, 40, 25 + 2 * Overhang, 87));
  EXPECT_EQ(BarCodeRealBounds(BarCode = View(QStringLiteral("12345678"))), QRectF(100, 40, 129, 87));
}

}  // namespace

#include "labels/render/barcode_draw.h"

#include "labels/barcode/barcode.h"
#include "labels/barcode/code_page.h"
#include "labels/barcode/font_conversion.h"
#include "labels/render/view_draw.h"
#include "labels/template/units.h"
#include "platform/canvas.h"
#include "platform/canvas_font.h"

#include <exception>

namespace {

int Round(double X) { return static_cast<int>(RoundHalfEven(X)); }

// The generator set up from the object, as every drawing does afresh.
void Configure(TfrxBarcode& Generator, const TfrxBarCodeView& View) {
  Generator.SetAngle(View.Rotation);
  Generator.SetFont(View.Font());
  Generator.SetChecksum(View.CalcCheckSum);
  Generator.SetTyp(View.BarType);
  Generator.SetRatio(View.WideBarRatio);
  Generator.SetColor(View.Color == clNone ? clWhite : View.Color);
  Generator.SetText(ToSystemCodePage(View.Text));
}

bool Turned(const TfrxBarcode& Generator) {
  return Generator.QuarterAngle() == 90 || Generator.QuarterAngle() == 270;
}

// Writes Text word-wrapped inside R, line under line.
void DrawWrapped(TCanvas& Canvas, const QString& Text, const QRect& R) {
  const int LineHeight = Canvas.Font().Height + Canvas.Font().Height / 6 + 1;
  const QStringList Words = Text.split(QLatin1Char(' '));
  QString Line;
  int Y = R.top();
  auto Flush = [&] {
    if (!Line.isEmpty()) Canvas.TextOut(R.left(), Y, Line, {}, &R);
    Y += LineHeight;
    Line.clear();
  };
  for (const QString& Word : Words) {
    const QString Longer = Line.isEmpty() ? Word : Line + QLatin1Char(' ') + Word;
    if (!Line.isEmpty() && Canvas.TextWidth(Longer) > R.width()) {
      Flush();
      Line = Word;
    } else {
      Line = Longer;
    }
  }
  Flush();
}

QString SizeWith(TfrxBarcode& Generator, TfrxBarCodeView& View) {
  Configure(Generator, View);
  const double OldWidth = View.Width();
  if (View.Zoom < 0.0001) View.Zoom = 1.0;
  try {
    const int Symbol = Generator.GetWidth();
    if (Turned(Generator))
      View.SetHeight(Symbol * View.Zoom);
    else
      View.SetWidth(Symbol * View.Zoom);
  } catch (const std::exception& Error) {
    return QString::fromUtf8(Error.what());
  }
  if (!Turned(Generator)) {
    if (View.HAlign == haRight) View.SetLeft(View.Left() + OldWidth - View.Width());
    if (View.HAlign == haCenter) View.SetLeft(View.Left() + (OldWidth - View.Width()) / 2);
  }
  return {};
}

}  // namespace

QString SizeBarCodeView(TfrxBarCodeView& View) {
  TfrxBarcode Generator;
  return SizeWith(Generator, View);
}

void DrawBarCodeView(TfrxBarCodeView& View, TCanvas& Canvas, double ScaleX, double ScaleY,
                     double OffsetX, double OffsetY, bool IsPrinting) {
  TfrxBarcode Generator;
  const QString ErrorText = SizeWith(Generator, View);
  TViewDrawState State = BeginDraw(View, Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  State.FIsPrinting = IsPrinting;
  DrawBackground(View.Color, State);
  if (ErrorText.isEmpty()) {
    Generator.DrawBarcode(Canvas, State.Rect().ToQRect(), View.ShowText);
  } else {
    // "Arial" of Round(8 * ScaleY) points on this canvas.
    const int Points = Round(8 * ScaleY);
    const int PixelsPerInch = Canvas.IsPrinter() ? Canvas.PixelsPerInchY() : 96;
    TfrxFont Font;
    Font.Color = clRed;
    Canvas.SetFont(ToCanvasFont(Font, Round(Points * PixelsPerInch / 72.0)));
    DrawWrapped(Canvas, ErrorText, QRect(QPoint(State.FX + 2, State.FY + 2), QPoint(State.FX1 - 1, State.FY1 - 1)));
  }
  DrawFrame(View.Frame, State);
}

QRectF BarCodeRealBounds(TfrxBarCodeView& View) {
  SizeBarCodeView(View);
  QRectF Bounds(View.AbsLeft(), View.AbsTop(), View.Width(), View.Height());
  TfrxBarcode Generator;
  Configure(Generator, View);
  if (!Turned(Generator)) {
    const TCanvasFontMetrics Metrics(ToCanvasFont(View.Font(), CharacterHeight(View.Font())));
    const std::vector<int> Cumulative = Metrics.CumulativeAdvances(FromSystemCodePage(Generator.Text()));
    const int TextWidth = Cumulative.empty() ? 0 : Cumulative.back();
    if (TextWidth > View.Width()) {
      const double Overhang = Round((TextWidth - View.Width()) / 2) + 2;
      Bounds.adjust(-Overhang, 0, Overhang, 0);
    }
  }
  return Bounds;
}

#include "labels/barcode/barcode.h"

#include "labels/barcode/barcode_tables.h"
#include "labels/barcode/code_page.h"
#include "labels/barcode/font_conversion.h"
#include "labels/template/frx_error.h"
#include "labels/template/units.h"
#include "platform/canvas.h"

#include <QPolygon>
#include <algorithm>
#include <QRectF>
#include <cmath>

namespace {

const QString ClassName = QStringLiteral("TfrxBarcode");

int FindIdx(char C) {
  for (int i = 0; i < Code39Count; ++i)
    if (tabelle_39[i].c == C) return i;
  return -1;
}

// Puts the transform back however the drawing ends.
class TTransformGuard {
public:
  explicit TTransformGuard(TCanvas& Canvas) : FCanvas(Canvas) {}
  ~TTransformGuard() { FCanvas.ResetTransform(); }
  TTransformGuard(const TTransformGuard&) = delete;
  TTransformGuard& operator=(const TTransformGuard&) = delete;

private:
  TCanvas& FCanvas;
};

// The symbol's own frame (u along the bars' row, v across it, L by T units)
// turned counter-clockwise into the picture, y pointing down.
class TSymbolFrame {
public:
  TSymbolFrame(int Quarter, int Length, int Thickness) : FQ(Quarter), FL(Length), FT(Thickness) {}

  // A picture cell (a one-unit square) for the cell (u, v).
  QPoint Cell(int U, int V) const {
    switch (FQ) {
      case 90: return {V, FL - 1 - U};
      case 180: return {FL - 1 - U, FT - 1 - V};
      case 270: return {FT - 1 - V, U};
      default: return {U, V};
    }
  }
  // A corner point (u, v) of the frame.
  QPointF Point(double U, double V) const {
    switch (FQ) {
      case 90: return {V, FL - U};
      case 180: return {FL - U, FT - V};
      case 270: return {FT - V, U};
      default: return {U, V};
    }
  }
  QRect Rect(double U, double V, double Width, double Height) const {
    const QRectF R = QRectF(Point(U, V), Point(U + Width, V + Height)).normalized();
    return QRect(qRound(R.left()), qRound(R.top()), qRound(R.width()), qRound(R.height()));
  }

private:
  int FQ, FL, FT;
};

}  // namespace

TfrxBarcode::TfrxBarcode() { FFont.SetSize(9); }

void TfrxBarcode::MakeModules() {
  if (FTyp == bcCode39) FRatio = std::clamp(FRatio, 2.0, 3.0);
  modules[0] = static_cast<std::int8_t>(FModul);
  modules[1] = static_cast<std::int8_t>(RoundHalfEven(FModul * FRatio));
  modules[2] = static_cast<std::int8_t>(modules[1] * 3 / 2);
  modules[3] = static_cast<std::int8_t>(2 * modules[1]);
}

std::string TfrxBarcode::MakeData() {
  MakeModules();
  if (FTyp < 0 || FTyp >= BarcodeTypeCount)
    throw EfrxError(QStringLiteral("%1: wrong BarcodeType").arg(ClassName));
  if (FTyp != bcCode39)
    throw EfrxError(QStringLiteral("%1: barcode type %2 is not supported")
                        .arg(ClassName, QString::fromLatin1(BCdata[FTyp].Name)));
  return Code_39();
}

std::string TfrxBarcode::Code_39() {
  const TCode39& Star = tabelle_39[FindIdx('*')];
  std::string Result = Star.data;
  Result += '0';
  int Sum = 0;
  for (const char C : FText) {
    const int Idx = FindIdx(C);
    if (Idx < 0) continue;  // not encodable: skipped without a word
    Result += tabelle_39[Idx].data;
    Result += '0';
    Sum += tabelle_39[Idx].chk;
  }
  if (FCheckSum) {
    const int Remainder = Sum % 43;
    for (const TCode39& Entry : tabelle_39)
      if (Entry.chk == Remainder) {
        Result += Entry.data;
        Result += '0';
        break;
      }
  }
  Result += Star.data;
  return Result;
}

void TfrxBarcode::OneBarProps(char Code, int& Width, TfrxBarLineType& LineType) const {
  if (Code >= '0' && Code <= '3') {
    Width = modules[Code - '0'];
    LineType = white;
  } else if (Code >= '5' && Code <= '8') {
    Width = modules[Code - '5'];
    LineType = black;
  } else if (Code >= 'A' && Code <= 'D') {
    Width = modules[Code - 'A'];
    LineType = black_half;
  } else {
    throw EfrxError(QStringLiteral("%1: internal Error").arg(ClassName));
  }
}

int TfrxBarcode::GetWidth() {
  int Result = 0;
  for (const char Code : MakeData()) {
    int Width;
    TfrxBarLineType Kind;
    OneBarProps(Code, Width, Kind);
    Result += Width;
  }
  return Result;
}

int TfrxBarcode::QuarterAngle() const {
  const long long Degrees = ((RoundHalfEven(FAngle) % 360) + 360) % 360;
  return static_cast<int>(((Degrees + 45) / 90) % 4 * 90);
}

void TfrxBarcode::DrawBarcode(TCanvas& Canvas, const QRect& ARect, bool ShowText) {
  const std::string Data = MakeData();
  const int BarWidth = GetWidth();
  FLeft = 0;
  FTop = 0;
  const int TxtHeight = 2 - FFont.Height;
  const int Quarter = QuarterAngle();
  const bool Turned = Quarter == 90 || Quarter == 270;
  const double Along = Turned ? ARect.height() : ARect.width();
  const double Across = Turned ? ARect.width() : ARect.height();
  if (BarWidth <= 0 || Along <= 0 || Across <= 0) return;

  // Device pixels per picture unit, kept exact: the stretch below places every
  // element edge from its accumulated position.
  const double Zoom = Along / BarWidth;
  const int Thickness = static_cast<int>(RoundHalfEven(Across / Zoom));
  FHeight = Thickness;
  if (ShowText) {
    FHeight = Thickness - TxtHeight - 2;
    if (Quarter == 180) FTop = TxtHeight + 2;
    if (Quarter == 270) FLeft = TxtHeight + 2;
  }
  const int PictureWidth = Turned ? Thickness : BarWidth;
  const int PictureHeight = Turned ? BarWidth : Thickness;
  if (PictureWidth <= 0 || PictureHeight <= 0) return;

  TTransformGuard Guard(Canvas);
  Canvas.SetTransform(static_cast<double>(ARect.width()) / PictureWidth,
                      static_cast<double>(ARect.height()) / PictureHeight, ARect.left(), ARect.top());
  DoLines(Canvas, Data, BarWidth, Thickness);
  if (ShowText) OutText(Canvas, BarWidth, Thickness, TxtHeight);
}

void TfrxBarcode::DoLines(TCanvas& Canvas, const std::string& Data, int Length, int Thickness) {
  if (FHeight < 0) return;  // an object too low for its text band leaves no room for bars
  const TSymbolFrame Frame(QuarterAngle(), Length, Thickness);
  int X = 0;
  for (const char Code : Data) {
    int Width;
    TfrxBarLineType Kind;
    OneBarProps(Code, Width, Kind);
    const TColor Color = Kind == white ? FColor : FColorBar;
    int Top = 0;
    if (Kind == black_half) Top = FHeight - FHeight * 2 / 5;
    if (Color != clNone && Width > 0) {
      // The one-unit outline makes the element cover columns X .. X + Width - 1.
      const QPolygon Quad({Frame.Cell(X, Top), Frame.Cell(X, FHeight), Frame.Cell(X + Width - 1, FHeight),
                           Frame.Cell(X + Width - 1, Top)});
      Canvas.Polygon(Quad, ToQColor(Color));
    }
    X += Width;
  }
}

void TfrxBarcode::OutText(TCanvas& Canvas, int BarWidth, int Thickness, int TxtHeight) {
  const int Quarter = QuarterAngle();
  const TSymbolFrame Frame(Quarter, BarWidth, Thickness);
  TCanvasFont Font = ToCanvasFont(FFont, CharacterHeight(FFont));
  Font.Orientation = Quarter * 10;
  Canvas.SetFont(Font);
  const QString Shown = FromSystemCodePage(FText);
  const int TxtWidth = Canvas.TextWidth(Shown);
  // The band at the foot of the bars; it also covers their last row. Upright
  // it reaches one unit past the symbol; turned, it stays inside the picture.
  const int BandLength = Quarter == 0 ? BarWidth + 1 : BarWidth;
  if (FColor != clNone)
    Canvas.FillRect(Frame.Rect(0, Thickness - TxtHeight - 2, BandLength, TxtHeight + 2), ToQColor(FColor));
  const QPointF At = Frame.Point((BarWidth - TxtWidth) / 2, Thickness - TxtHeight);
  Canvas.TextOut(qRound(At.x()), qRound(At.y()), Shown, {});
}

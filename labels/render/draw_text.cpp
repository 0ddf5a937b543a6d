/*
 * Lays memo text out at a 600 ppi reference and draws it on any device with explicit per-character
 * advances, so line breaks and sizes match the reference. MeasureCumulative gives cumulative
 * widths, re-measuring past a saturated reading. UseMeasuringCanvasOf must come before SetFont or
 * Measuring throws. SetFont, SetOptions, SetGaps and SetDimensions must come before SetText,
 * because wrapping reads the measuring font, flags, gaps and original rectangle. DrawText and
 * DrawTextLine then spread the difference between device and reference sizes over line gaps and
 * glyph advances with IncArray's halving. The one shared drawer is guarded by Lock and Unlock.
 */
#include "labels/render/draw_text.h"

#include "labels/barcode/font_conversion.h"
#include "labels/template/units.h"
#include "platform/canvas.h"

#include <cstdlib>
#include <stdexcept>

namespace {

// Where a 16-bit measuring device saturates.
constexpr int SaturatedWidth = 32767;

// Halves round to even: 2.5 gives 2 and 3.5 gives 4.
int Round(double X) { return static_cast<int>(RoundHalfEven(X)); }

// Adds Amount (of either sign) to the entries 1..Count: by the spreading rule
// below Threshold units, else evenly with the remainder spread.
void Spread(std::vector<int>& Array, int Count, int Amount, int Threshold) {
  if (Count <= 0 || Amount == 0) return;
  const int Sign = Amount < 0 ? -1 : 1;
  const int Units = std::abs(Amount);
  // Example: Amount −10 over 4 entries with Threshold 4 gives every entry −2, and the remaining 2
  // units fall on entries 1 and 3, so the result is −3, −2, −3, −2; Array must hold at least Count
  // entries.
  if (Units < Threshold) {
    TfrxDrawText::IncArray(Array, 1, Count, Units, Sign);
    return;
  }
  const int Each = Units / Count;
  for (int i = 0; i < Count; ++i) Array[i] += Sign * Each;
  TfrxDrawText::IncArray(Array, 1, Count, Units - Count * Each, Sign);
}

}  // namespace

std::vector<int> MeasureCumulative(TCanvas& Canvas, const QString& Text, int Add) {
  const size_t N = static_cast<size_t>(Text.size());
  std::vector<int> Result(N);
  size_t From = 0;
  int Base = 0;
  while (From < N) {
    const std::vector<int> Again = Canvas.CumulativeAdvances(Text.mid(static_cast<qsizetype>(From)));
    size_t J = 0;
    for (; J < Again.size() && From + J < N; ++J) {
      // A saturated reading after the first unit ends this pass; a saturated first unit is kept so
      // each pass advances at least one unit.
      if (Again[J] == SaturatedWidth && J > 0) break;
      Result[From + J] = Base + Again[J];
    }
    // Stops when the pass used every reading it got or reached the end of Text.
    if (J == Again.size() || From + J >= N) break;
    // The next pass starts at the saturated unit and adds its readings onto the width before it.
    Base = Result[From + J - 1];
    From += J;
  }
  // Spacing accumulates: with Add 3 the first three units gain 3, 6 and 9.
  for (size_t i = 0; i < N; ++i) Result[i] += static_cast<int>(i + 1) * Add;
  return Result;
}

TfrxDrawText::TfrxDrawText() = default;
TfrxDrawText::~TfrxDrawText() = default;

TfrxDrawText& frxDrawText() {
  // A function-local static, so it is built on first use and shared by every caller, which is why
  // Lock exists.
  static TfrxDrawText Drawer;
  return Drawer;
}

void TfrxDrawText::UseMeasuringCanvasOf(const TCanvas& Canvas) {
  // Made only once; later calls keep the first canvas's kind.
  if (!FMeasuring) FMeasuring = Canvas.CreateMeasuringCanvas();
}

TCanvas& TfrxDrawText::Measuring() const {
  if (!FMeasuring) throw std::logic_error("TfrxDrawText: no measuring canvas");
  return *FMeasuring;
}

void TfrxDrawText::SetFont(const TfrxFont& Font) {
  FFont = Font;
  FFontSize = Font.Size();
  Measuring().SetFont(ToCanvasFont(Font, MeasuringFontHeight()));
}

int TfrxDrawText::MeasuringFontHeight() const {
  // A 10-point font measures Round(10 × 600 / 72) = Round(83.3) = 83 reference pixels.
  return Round(FFontSize * static_cast<double>(FDefPPI) / 72);
}

int TfrxDrawText::DeviceFontHeight(const TCanvas& Canvas) const {
  // A 300 dpi printer at print scale 1 gives Round(41.7) = 42 for 10 points; a screen at scale 1
  // gives Round(13.3) = 13.
  if (Canvas.IsPrinter()) return Round(Canvas.PixelsPerInchY() * FFontSize * FPrintScale / 72);
  return Round(FFontSize * FScaleY * FScrPPI / 72);
}

void TfrxDrawText::SetOptions(bool WordWrap, bool, bool RTLReading, bool WordBreak, bool Clipped,
                              bool Wysiwyg, int Rotation) {
  FWordWrap = WordWrap;
  FRTLReading = RTLReading;
  FWordBreak = WordBreak;
  FClipped = Clipped;
  FWysiwyg = Wysiwyg;
  // Negative angles wrap into 0..359: −90 becomes 270.
  FRotation = ((Rotation % 360) + 360) % 360;
}

void TfrxDrawText::SetGaps(double ParagraphGap, double CharSpacing, double LineSpacing) {
  FParagraphGap = ParagraphGap;
  FCharSpacing = CharSpacing;
  FLineSpacing = LineSpacing;
}

void TfrxDrawText::SetDimensions(double ScaleX, double ScaleY, double PrintScale,
                                 const TDeviceRect& OriginalRect, const TDeviceRect& ScaledRect) {
  FScaleX = ScaleX;
  FScaleY = ScaleY;
  FPrintScale = PrintScale;
  FOriginalRect = OriginalRect;
  FScaledRect = ScaledRect;
}

double TfrxDrawText::LineHeight() const {
  // A 10-point font gives 83 / 6.25 + 2 = 15.28 report units with the default spacing.
  return MeasuringFontHeight() / (static_cast<double>(FDefPPI) / FScrPPI) + FLineSpacing;
}

void TfrxDrawText::SetText(const QStringList& Text) {
  FText.clear();
  // An empty paragraph becomes one space so it still yields a line.
  for (const QString& Paragraph : Text) WrapTextLine(Paragraph.isEmpty() ? QStringLiteral(" ") : Paragraph);
}

void TfrxDrawText::SetParaBreaks(bool FirstParaBreak, bool LastParaBreak) {
  if (FText.empty()) return;
  // Clearing FirstLine removes the paragraph indent that DrawText gives that line.
  if (FirstParaBreak) FText.front().Flags &= ~FirstLine;
  if (LastParaBreak) FText.back().Flags &= ~LastLine;
}

void TfrxDrawText::WrapTextLine(const QString& S) {
  const double Ratio = static_cast<double>(FDefPPI) / FScrPPI;
  const int W = FOriginalRect.Width();
  // Only the first line loses the paragraph gap; later lines get the full Width. Example: width
  // 200 and gap 10 give Avail Round(6.25 × 190) = 1188 and Width 1250.
  int Avail = Round(Ratio * (W - FParagraphGap));
  const int Width = Round(Ratio * W);
  const int Add = Round(Ratio * FCharSpacing);
  const size_t First = FText.size();
  auto Emit = [&](qsizetype From, qsizetype Count) { FText.push_back({S.mid(From, Count), 0}); };

  const qsizetype N = S.size();
  std::vector<int> Cum;
  // Without word wrap, or for a single unit, nothing is measured and the paragraph goes out as one
  // line.
  if (N >= 2 && FWordWrap) Cum = MeasureCumulative(Measuring(), S, Add);
  if (Cum.empty() || Cum.back() < Avail) {
    Emit(0, N);
  } else {
    // 1-based positions as the units of the paragraph; cum(i) is Cum[i - 1].
    auto cum = [&](qsizetype I) { return I == 0 ? 0 : Cum[I - 1]; };
    qsizetype Start = 1, Space = 1, I = 1;
    int Base = 0;
    while (I <= N) {
      // Space remembers the last space since Start; Space equal to Start means none was seen yet.
      if (S[I - 1] == QLatin1Char(' ')) Space = I;
      // Base is the cumulative width where the current line began, so this is the line's width up
      // to unit I.
      if (cum(I) - Base > Avail) {
        qsizetype Next;
        if (Space != Start) {  // break at the last space, dropping it
          Emit(Start - 1, Space - Start);
          // The line's width resumes after the space, so the space's own width belongs to the
          // finished line.
          Next = Space + 1;
          Base = cum(Space);
        } else if (I == Start) {  // one unit wider than the line stands alone
          Emit(I - 1, 1);
          Next = I + 1;
          Base = cum(I);
        } else {  // a word wider than the line is cut where it overflows
          Emit(Start - 1, I - Start);
          Next = I;
          Base = cum(I - 1);
        }
        Avail = Width;
        Start = Space = I = Next;
        continue;
      }
      ++I;
    }
    // Emits whatever follows the last break.
    if (Start <= N) Emit(Start - 1, N - Start + 1);
  }
  // A one-line paragraph gets both FirstLine and LastLine.
  if (FText.size() > First) {
    FText[First].Flags |= FirstLine;
    FText.back().Flags |= LastLine;
  }
}

void TfrxDrawText::IncArray(std::vector<int>& Array, int A, int B, int K, int Sign) {
  if (K <= 0) return;
  // The first half of the range gets K/2 units and the second half the rest; one unit lands on
  // entry A + M − 1, so one unit over entries 1..4 goes to entry 2, and an index outside Array is
  // skipped.
  int M = (B - A + 1) / 2;
  if (M == 0) M = 1;
  if (K == 1) {
    const int Index = A + M - 1;
    if (Index >= 1 && Index <= static_cast<int>(Array.size())) Array[Index - 1] += Sign;
    return;
  }
  IncArray(Array, A, A + M - 1, K / 2, Sign);
  IncArray(Array, A + M, B, K - K / 2, Sign);
}

void TfrxDrawText::DrawText(TCanvas& Canvas, TfrxHAlign HAlign, TfrxVAlign VAlign) {
  const int N = static_cast<int>(FText.size());
  if (N == 0) return;
  const int YRes = Canvas.PixelsPerInchY();
  const int H = DeviceFontHeight(Canvas);
  TCanvasFont DeviceFont = ToCanvasFont(FFont, H);
  Canvas.SetFont(DeviceFont);

  const int Prn = MeasuringFontHeight();
  const int Ls = Round(FLineSpacing * FScaleY);
  int Needed;
  if (Canvas.IsPrinter() && YRes > 0) {
    const double R = static_cast<double>(FDefPPI) / YRes / FPrintScale;
    // Example: 3 lines of 10 points on a 300 dpi printer, scale 1, spacing 2, give R = 2 and
    // Needed = Round((12 + 249) / 2) = 130.
    Needed = Round((FLineSpacing * FScaleY * R * N + Prn * N) / R);
  } else {
    const double R = static_cast<double>(FDefPPI) / FScrPPI;
    Needed = Round((FLineSpacing * R * N + Prn * N) / R * FScaleY);
  }

  // Gaps between lines: the device's own line height, corrected to the block
  // height the reference gives.
  std::vector<int> Adv(N - 1, Ls + H);
  // In the example the device wants 3 × (2 + 42) = 132, so Extra is −2, and each of the two gaps
  // shrinks by one to 43.
  const int Extra = FWysiwyg ? Needed - N * (Ls + H) : 0;
  Spread(Adv, N - 1, Extra, N);

  const int X = FScaledRect.Left;
  int Y = FScaledRect.Top;
  const int DX = FScaledRect.Width();
  const int DY = FScaledRect.Height();
  // Vertical alignment uses the reference block height, not the device's.
  if (VAlign == vaBottom) Y += DY - Needed;
  if (VAlign == vaCenter) Y += Round((DY - Needed) / 2.0);

  for (int i = 0; i < N; ++i) {
    // Only a paragraph's first line is indented, and only for left or block alignment.
    const bool Indented = (FText[i].Flags & FirstLine) && (HAlign == haLeft || HAlign == haBlock);
    const int Indent = Indented ? Round(FParagraphGap * FScaleX) : 0;
    DrawTextLine(Canvas, FText[i].Text, X + Indent, Y, DX - Indent, HAlign);
    if (i < N - 1) Y += Adv[i];
  }
}

void TfrxDrawText::DrawTextLine(TCanvas& Canvas, const QString& Line, int X, int Y, int DX,
                                TfrxHAlign HAlign) {
  const int N = static_cast<int>(Line.size());
  if (N == 0) return;
  const int AddRef = Round(static_cast<double>(FDefPPI) / FScrPPI * FCharSpacing);
  const int AddDev = Round(FCharSpacing * FScaleX);
  // W600 is the reference width without the spacing added after the last unit; N > 0 makes back()
  // valid.
  const int W600 = MeasureCumulative(Measuring(), Line, AddRef).back() - AddRef;
  std::vector<int> Adv = AdvancesFromCumulative(MeasureCumulative(Canvas, Line, AddDev));
  const int Wdev = [&] {
    int Sum = 0;
    for (const int A : Adv) Sum += A;
    return Sum - AddDev;
  }();

  int Needed;
  if (Canvas.IsPrinter()) {
    // A reported horizontal resolution of 0 is replaced by 96.
    const int XRes = Canvas.PixelsPerInchX() == 0 ? FScrPPI : Canvas.PixelsPerInchX();
    // Example: W600 1000 on a 300 dpi printer at scale 1 needs 500 device pixels; on screen at
    // scale 1 it needs 160.
    Needed = Round(W600 * FPrintScale * XRes / FDefPPI);
  } else {
    Needed = Round(W600 / (static_cast<double>(FDefPPI) / FScrPPI) * FScaleX);
  }
  // Without WYSIWYG the device's own width stands, so nothing is spread.
  if (!FWysiwyg) Needed = Wdev;

  if (HAlign == haRight) {
    X += DX - Needed;
    // Bold or italic right-aligned lines move one more pixel left.
    if (FFont.Style & (fsBold | fsItalic)) X -= 1;
  } else if (HAlign == haCenter) {
    X += Round((DX - Needed) / 2.0);
  }

  // The advances absorb the difference so the line ends exactly Needed wide; a difference smaller
  // than the line's length lands one unit each on chosen glyphs.
  Spread(Adv, N, Needed - Wdev, N);
  const QRect Clip = FScaledRect.ToQRect();
  // Clipping to the scaled rectangle applies only when Clipped was set.
  Canvas.TextOut(X, Y, Line, Adv, FClipped ? &Clip : nullptr);
}

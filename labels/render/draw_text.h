#pragma once

#include "labels/render/device_rect.h"
#include "labels/template/font.h"
#include "labels/template/view.h"

#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

class TCanvas;

// Lays out and draws a memo's text. Line breaks and widths are worked out at a
// reference resolution of 600 pixels per inch, whatever the device; the device
// glyphs are then placed with explicit advances so that each line, and the
// block of lines, is exactly as wide and tall as at the reference scaled to the
// device. A label thus breaks into the same lines on every printer.
class TfrxDrawText {
public:
  // Paragraph flags of a laid-out line.
  enum { FirstLine = 1, LastLine = 2 };
  struct TLine {
    QString Text;
    int Flags = 0;
    bool operator==(const TLine&) const = default;
  };

  static constexpr int FDefPPI = 600;
  static constexpr int FScrPPI = 96;

  TfrxDrawText();
  ~TfrxDrawText();

  // The process-wide lock held from a memo's text preparation to its output.
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }

  // Measures on an off-screen canvas of the same kind as Canvas (made once).
  void UseMeasuringCanvasOf(const TCanvas& Canvas);

  void SetFont(const TfrxFont& Font);
  void SetOptions(bool WordWrap, bool HTMLTags, bool RTLReading, bool WordBreak, bool Clipped,
                  bool Wysiwyg, int Rotation);
  void SetGaps(double ParagraphGap, double CharSpacing, double LineSpacing);
  // OriginalRect is the text rectangle at scale 1 (report units), ScaledRect on the device.
  void SetDimensions(double ScaleX, double ScaleY, double PrintScale, const TDeviceRect& OriginalRect,
                     const TDeviceRect& ScaledRect);
  // Lays the text out; every line of Text is a paragraph.
  void SetText(const QStringList& Text);
  void SetParaBreaks(bool FirstParaBreak, bool LastParaBreak);
  void DrawText(TCanvas& Canvas, TfrxHAlign HAlign, TfrxVAlign VAlign);

  // Height of one line in report units.
  double LineHeight() const;
  const std::vector<TLine>& Lines() const { return FText; }
  int FontSize() const { return FFontSize; }
  // Character height of the measuring font in reference pixels: Round(size * 600 / 72).
  int MeasuringFontHeight() const;
  // Character height of the device font on Canvas.
  int DeviceFontHeight(const TCanvas& Canvas) const;

  // Adds K units of sign Sign to the entries A..B (1-based) of Array, spread
  // by halving: 3 units over 8 entries fall on the 2nd, 5th and 7th.
  static void IncArray(std::vector<int>& Array, int A, int B, int K, int Sign);

private:
  TCanvas& Measuring() const;
  void WrapTextLine(const QString& Paragraph);
  void DrawTextLine(TCanvas& Canvas, const QString& Line, int X, int Y, int DX, TfrxHAlign HAlign);

  std::mutex FLock;
  std::unique_ptr<TCanvas> FMeasuring;
  TfrxFont FFont;
  int FFontSize = 10;
  std::vector<TLine> FText;
  TDeviceRect FOriginalRect;
  TDeviceRect FScaledRect;
  double FScaleX = 1;
  double FScaleY = 1;
  double FPrintScale = 1;
  double FLineSpacing = 2;
  double FCharSpacing = 0;
  double FParagraphGap = 0;
  bool FWordWrap = true;
  bool FWordBreak = false;
  bool FWysiwyg = true;
  bool FClipped = true;
  bool FRTLReading = false;
  int FRotation = 0;
};

// The drawer every memo shares.
TfrxDrawText& frxDrawText();

// Cumulative widths of Text on Canvas in its current font, each code unit
// widened by Add. A reading of exactly 32,767 (where a 16-bit measuring device
// saturates) is measured again from that unit on.
std::vector<int> MeasureCumulative(TCanvas& Canvas, const QString& Text, int Add);

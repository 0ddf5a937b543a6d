// The memo text drawer on arbitrary UTF-16 (unpaired surrogates, control
// characters, right-to-left text, paragraphs whose widths at 600 dpi pass the
// 32,767 where a 16-bit measure saturates) with any width, font size, spacing
// and options: the wrap keeps every code
// unit of a paragraph in its lines (only a space where a line was broken may
// go), every line but a single unit fits the width at the reference
// resolution, and the lines draw on a screen and on a printer page without a
// crash.
//
// Input: four bytes of settings, then the text as little-endian UTF-16 code
// units; every U+000A starts a paragraph, as a memo's lines do.
#include "labels/barcode/font_conversion.h"
#include "labels/render/draw_text.h"
#include "platform/qt/qt_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct TSurfaces {
  TSurfaces() : Screen(400, 200, QImage::Format_RGB32), Page(800, 400, QImage::Format_RGB32) {
    const int PrinterDotsPerMeter = qRound(203 / 0.0254);
    Page.setDotsPerMeterX(PrinterDotsPerMeter);
    Page.setDotsPerMeterY(PrinterDotsPerMeter);
    ScreenCanvas = std::make_unique<TQtCanvas>(Screen);
    PageCanvas = std::make_unique<TQtCanvas>(Page, true);
    Drawer.UseMeasuringCanvasOf(*ScreenCanvas);
    Measuring = ScreenCanvas->CreateMeasuringCanvas();
  }
  QImage Screen, Page;
  std::unique_ptr<TQtCanvas> ScreenCanvas, PageCanvas;
  std::unique_ptr<TCanvas> Measuring;  // the wrap's own measure, to check it by
  TfrxDrawText Drawer;
};

TSurfaces& Surfaces() {
  static TSurfaces S;
  return S;
}

// The lines First..End of one paragraph must spell it out, a breaking space
// aside between lines (and at its very end, where the last break fell on its
// last unit). Where the lines start in the paragraph is not always plain from
// their texts (a line of blanks among blanks), so every way is followed; Starts
// receives one that works.
bool SpellsOut(const QString& Paragraph, const std::vector<TfrxDrawText::TLine>& Lines, size_t First, size_t End,
               std::vector<qsizetype>& Starts) {
  struct TState {
    qsizetype At, Start;
    int Parent;
  };
  std::vector<std::vector<TState>> Steps;
  std::vector<TState> Current{{0, 0, -1}};
  const QStringView Text(Paragraph);
  for (size_t I = First; I < End; ++I) {
    const QString& Line = Lines[I].Text;
    std::vector<TState> Reached;
    for (int S = 0; S < static_cast<int>(Current.size()); ++S)
      for (const int Skip : {0, 1}) {
        const qsizetype At = Current[static_cast<size_t>(S)].At;
        if (Skip && (I == First || At >= Text.size() || Text[At] != u' ')) continue;
        const qsizetype From = At + Skip;
        if (Line.isEmpty() || !Text.mid(From).startsWith(Line)) continue;
        const qsizetype To = From + Line.size();
        bool Known = false;
        for (const TState& R : Reached) Known |= R.At == To;
        if (!Known) Reached.push_back({To, From, S});
      }
    if (Reached.empty()) return false;
    Steps.push_back(Reached);
    Current = std::move(Reached);
  }
  for (int S = 0; S < static_cast<int>(Current.size()); ++S) {
    const qsizetype At = Current[static_cast<size_t>(S)].At;
    if (At != Text.size() && !(At + 1 == Text.size() && Text[At] == u' ')) continue;
    Starts.assign(Steps.size(), 0);
    for (size_t Step = Steps.size(); Step-- > 0;) {
      Starts[Step] = Steps[Step][static_cast<size_t>(S)].Start;
      S = Steps[Step][static_cast<size_t>(S)].Parent;
    }
    return true;
  }
  return false;
}

int Round(double X) { return static_cast<int>(std::nearbyint(X)); }

[[noreturn]] void Fail(const char* Why, const std::vector<TfrxDrawText::TLine>& Lines) {
  std::fprintf(stderr, "text wrap: %s\n", Why);
  for (const TfrxDrawText::TLine& Line : Lines) {
    std::fprintf(stderr, "  [%d]", Line.Flags);
    for (const QChar C : Line.Text) std::fprintf(stderr, " %04x", C.unicode());
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Font warnings about scripts without shaping support would flood the log.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static QGuiApplication App(*Argc, *Argv);
  Surfaces();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 4) return 0;
  const int W = 1 + Data[0] * 2;  // report units
  const std::uint8_t Options = Data[1];
  const bool WordWrap = Options & 0x01, Wysiwyg = Options & 0x02, Clipped = Options & 0x04;
  const bool RTLReading = Options & 0x08, Printer = Options & 0x10;
  const auto HAlign = static_cast<TfrxHAlign>((Options >> 6) & 3);
  TfrxFont Font;
  Font.Height = -(1 + (Data[2] & 0x3F));
  if (Data[2] & 0x40) Font.Style |= fsBold;
  if (Data[2] & 0x80) Font.Style |= fsItalic;
  const double CharSpacing = (Data[3] & 0x0F) / 2.0;
  const double ParagraphGap = ((Data[3] >> 4) - 4) * 8.0;

  QString Text;
  for (std::size_t I = 4; I + 1 < Size; I += 2) Text += QChar(static_cast<char16_t>(Data[I] | (Data[I + 1] << 8)));
  const QStringList Paragraphs = Text.split(u'\n');

  TSurfaces& S = Surfaces();
  TfrxDrawText& Drawer = S.Drawer;
  TQtCanvas& Canvas = Printer ? *S.PageCanvas : *S.ScreenCanvas;
  const double Scale = Printer ? 203 / 96.0 : 1.0;
  const TDeviceRect Original{4, 4, 4 + W, 4 + 150};
  const TDeviceRect Scaled{Round(4 * Scale), Round(4 * Scale), Round((4 + W) * Scale), Round(154 * Scale)};
  Drawer.SetFont(Font);
  Drawer.SetOptions(WordWrap, false, RTLReading, false, Clipped, Wysiwyg, 0);
  Drawer.SetGaps(ParagraphGap, CharSpacing, 2);
  Drawer.SetDimensions(Scale, Scale, 1, Original, Scaled);
  Drawer.SetText(Paragraphs);

  // The lines, paragraph by paragraph (each paragraph's first and last line
  // carry flags), measured as the wrap measures: per code unit at 600 dpi.
  S.Measuring->SetFont(ToCanvasFont(Font, Drawer.MeasuringFontHeight()));
  const int Avail = Round(6.25 * (W - ParagraphGap)), Width = Round(6.25 * W), Add = Round(6.25 * CharSpacing);
  const std::vector<TfrxDrawText::TLine>& Lines = Drawer.Lines();
  std::vector<qsizetype> Starts;
  size_t Next = 0;
  for (const QString& Given : Paragraphs) {
    const QString Paragraph = Given.isEmpty() ? QStringLiteral(" ") : Given;
    if (Next >= Lines.size() || !(Lines[Next].Flags & TfrxDrawText::FirstLine)) Fail("no first line", Lines);
    size_t End = Next;
    while (End < Lines.size() && !(Lines[End].Flags & TfrxDrawText::LastLine)) ++End;
    if (End == Lines.size()) Fail("no last line", Lines);
    ++End;
    if (!SpellsOut(Paragraph, Lines, Next, End, Starts)) Fail("the lines do not spell the paragraph out", Lines);
    if (WordWrap && End - Next > 1) {
      const std::vector<int> Cum = MeasureCumulative(*S.Measuring, Paragraph, Add);
      const auto CumAt = [&](qsizetype Units) { return Units == 0 ? 0 : Cum[static_cast<size_t>(Units - 1)]; };
      for (size_t I = Next; I < End; ++I) {
        const qsizetype From = Starts[I - Next], Count = Lines[I].Text.size();
        if (Count > 1 && CumAt(From + Count) - CumAt(From) > (I == Next ? Avail : Width))
          Fail("a line is wider than the memo", Lines);
      }
    }
    Next = End;
  }
  if (Next != Lines.size()) Fail("lines of no paragraph", Lines);

  Drawer.DrawText(Canvas, HAlign, vaTop);
  return 0;
}

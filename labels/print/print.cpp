#include "labels/print/print.h"

#include "labels/print/print_messages.h"
#include "labels/print/printers.h"
#include "labels/render/page_draw.h"
#include "labels/template/report.h"
#include "platform/canvas.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "platform/progress_window.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Print options that the template does not carry: the label prints with the
// driver's duplex mode and to the printer itself.
constexpr TfrxDuplexMode OptionsDuplex = dmNone;
const QString OptionsFileName;

// The progress window of the print under way; a new print closes an old one first.
std::unique_ptr<TProgressWindow>& CurrentProgress() {
  static std::unique_ptr<TProgressWindow> Window;
  return Window;
}

// What decides whether a page needs its settings sent again.
struct TPageSettings {
  int PaperSize = 0;
  long long Width = 0;
  long long Height = 0;
  int Bin = 0;
  TPrinterOrientation Orientation = poPortrait;
  TfrxDuplexMode Duplex = dmNone;
  bool operator==(const TPageSettings&) const = default;
};

// One call of Print: the state that lives from choosing the printer to the end of the job.
class TfrxPrintLoop {
public:
  TfrxPrintLoop(TfrxPreviewPages& Pages, TfrxReport& Report, TfrxCustomPrinter& Printer)
      : FPages(Pages), FReport(Report), FPrinter(Printer),
        FPageNumbers(ParsePageNumbers(Report.PrintOptions.PageNumbers)),
        FTerminated(Report.Engine() ? Report.Engine()->Terminated : FOwnTerminated) {}

  void DoPrint();

private:
  bool PrintPages();
  bool PrintPage(int Entry);
  void OpenProgress();
  void ReportProgress(int PageNo);
  void CloseProgress();

  TfrxPreviewPages& FPages;
  TfrxReport& FReport;
  TfrxCustomPrinter& FPrinter;
  std::vector<int> FPageNumbers;
  std::vector<int> FUsedBins;
  bool FOwnTerminated = false;
  bool& FTerminated;  // the report's cancelled flag: its fill's, when it has one
  bool FPrinted = false;
  int FPrintedPages = 0;
  int FCopy = 1;
  int FEntries = 0;
  TPageSettings FLast;
  TProgressWindow* FProgress = nullptr;
};

void TfrxPrintLoop::DoPrint() {
  FTerminated = false;
  OpenProgress();
  FPrinter.SetTitle(FReport.ReportOptions.Name);
  TfrxPrintOptions& Options = FReport.PrintOptions;
  if (Options.Copies < 1) Options.Copies = 1;
  FEntries = FPageNumbers.empty() ? FPages.GetCount() : static_cast<int>(FPageNumbers.size());

  try {
    if (Options.Collate) {
      // Counted so that the largest number of copies ends too, without a wrap.
      for (int Copy = 1;; ++Copy) {
        FCopy = Copy;
        PrintPages();
        if (FTerminated || Copy >= Options.Copies) break;
      }
    } else {
      PrintPages();
    }
  } catch (...) {
    // A page that could not be drawn ends the print: nothing half-made is sent,
    // and the window it disabled comes back.
    if (FPrinter.Printing()) FPrinter.Abort();
    CloseProgress();
    throw;
  }
  if (FPrinted) FPrinter.EndDoc();
  CloseProgress();
  // Labels that never reach the printer are a failure the user must hear of.
  if (FPrinted && !FPrinter.DeliveryError().isEmpty())
    throw EPrintServiceError(SJobRefused.arg(FPrinter.Name(), FPrinter.DeliveryError()));
}

bool TfrxPrintLoop::PrintPages() {
  FPrintedPages = 0;
  const bool Reverse = FReport.PrintOptions.Reverse;
  for (int I = 0; I < FEntries; ++I)
    if (!PrintPage(Reverse ? FEntries - 1 - I : I)) return false;
  return true;
}

bool TfrxPrintLoop::PrintPage(int Entry) {
  const TfrxPrintOptions& Options = FReport.PrintOptions;
  const int Index = FPageNumbers.empty() ? Entry : FPageNumbers[static_cast<size_t>(Entry)] - 1;
  if (Index < 0 || Index >= FPages.GetCount()) return true;
  if (Options.PrintPages == ppOdd && (Index + 1) % 2 == 0) return true;
  if (Options.PrintPages == ppEven && (Index + 1) % 2 != 0) return true;

  if (FTerminated) {
    FPrinter.Abort();
    return false;
  }

  const std::unique_ptr<TfrxReportPage> Page = FPages.GetPage(Index);
  if (!Page) return true;
  int Copies = 1;
  if (Options.Collate) {
    FPages.CopyNo = FCopy;
  } else {
    Copies = Options.Copies;
    FPages.CopyNo = 1;
  }

  int Bin = Page->Bin;
  if (std::find(FUsedBins.begin(), FUsedBins.end(), Page->Bin) == FUsedBins.end())
    FUsedBins.push_back(Page->Bin);
  else
    Bin = Page->BinOtherPages;
  const TfrxDuplexMode Duplex = OptionsDuplex != dmNone ? OptionsDuplex : Page->Duplex;

  if (!FPrinted) FPrinter.BeginDoc();
  const TPageSettings Settings{Page->PaperSize(), RoundHalfEven(Page->PaperWidth()),
                               RoundHalfEven(Page->PaperHeight()), Bin, Page->Orientation, Duplex};
  if (Options.PrintMode == pmDefault && (!FPrinted || Settings != FLast))
    FPrinter.SetPrintParams(Page->PaperSize(), Page->PaperWidth(), Page->PaperHeight(), Page->Orientation, Bin,
                            Duplex, Copies);

  FPrinter.BeginPage();
  // The device's origin is the printable area's corner; the margins, in whole
  // millimetres, put the page's origin back on the paper's corner.
  const QPoint Dpi = FPrinter.DPI();
  if (TCanvas* Canvas = FPrinter.Canvas())
    DrawPage(FPages, Index, *Canvas, Dpi.x() / 96.0, Dpi.y() / 96.0, -FPrinter.LeftMargin() * Dpi.x() / 25.4,
             -FPrinter.TopMargin() * Dpi.y() / 25.4);
  ReportProgress(Index + 1);
  FPrinter.EndPage();
  ProcessMessages();

  FPrinted = true;
  ++FPrintedPages;
  FLast = Settings;
  FPages.ClearPageCache();
  return true;
}

void TfrxPrintLoop::OpenProgress() {
  if (!FReport.ShowProgress || FReport.EngineOptions.EnableThreadSafe) return;
  std::unique_ptr<TProgressWindow>& Window = CurrentProgress();
  Window.reset();
  Window = ProgressWindows().Create();
  FProgress = Window.get();
  FProgress->Start(QString());
}

void TfrxPrintLoop::ReportProgress(int PageNo) {
  if (!FProgress) return;
  // A Cancel pressed since the last page becomes the report's flag.
  if (FProgress->Terminated()) FTerminated = true;
  FProgress->SetMessage(QStringLiteral("Printing page %1").arg(PageNo));
  ProcessMessages();
}

void TfrxPrintLoop::CloseProgress() {
  if (!FProgress) return;
  FProgress = nullptr;
  CurrentProgress().reset();
}

}  // namespace

std::vector<int> ParsePageNumbers(const QString& Text) {
  std::vector<int> Numbers;
  static const QRegularExpression Range(QStringLiteral("^\\s*(\\d+)\\s*(?:-\\s*(\\d+)\\s*)?$"));
  for (const QString& Part : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch Match = Range.match(Part);
    if (!Match.hasMatch()) continue;
    const int First = Match.captured(1).toInt();
    const int Last = Match.captured(2).isEmpty() ? First : Match.captured(2).toInt();
    for (int N = First; N <= Last; ++N) Numbers.push_back(N);
  }
  return Numbers;
}

void SelectPrinter(const TfrxReport& Report) { frxPrinters().SelectPrinter(Report.PrintOptions.Printer); }

bool Print(TfrxReport& Report) { return Print(Report.PreviewPages(), Report); }

bool Print(TfrxPreviewPages& Pages, TfrxReport& Report) {
  // A print service that had no printers at the last look may have some now
  // (its scheduler was down at the first print): look again.
  if (!frxPrinters().HasPhysicalPrinters()) frxResetPrinters();
  TfrxPrinters& Printers = frxPrinters();
  if (!Printers.HasPhysicalPrinters()) {
    MessageBox().Show(SErrorCaption, SNoPrinters, TMsgIcon::miError);
    return false;
  }
  Pages.PrintScale = 1.0;
  const TfrxPrintOptions Saved = Report.PrintOptions;
  // Whatever happens below, the options and the copy number come back.
  struct TRestore {
    TfrxPreviewPages& Pages;
    TfrxReport& Report;
    const TfrxPrintOptions& Saved;
    ~TRestore() {
      Pages.CopyNo = 0;
      Report.PrintOptions = Saved;
    }
  } Restore{Pages, Report, Saved};

  SelectPrinter(Report);
  TfrxCustomPrinter& Printer = *Printers.Printer();
  Printer.SetFileName(OptionsFileName);
  if (Printer.Initialized()) {
    Pages.ClearPageCache();
    TfrxPrintLoop(Pages, Report, Printer).DoPrint();
  } else {
    MessageBox().Show(SErrorCaption, SInvalidPrinter, TMsgIcon::miError);
  }
  return true;
}

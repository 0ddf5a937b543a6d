#include "labels/print/print.h"

#include "labels/print/page_sequence.h"
#include "labels/print/print_context.h"
#include "labels/print/print_messages.h"
#include "labels/print/printers.h"
#include "labels/render/page_draw.h"
#include "labels/template/report.h"
#include "platform/canvas.h"
#include "platform/event_pump.h"
#include "platform/progress_window.h"
#include "units/units.h"

#include <algorithm>

namespace guias {

namespace {

// Print options that the template does not carry: the label prints with the
// driver's duplex mode and to the printer itself.
constexpr DuplexMode optionsDuplex = DuplexMode::None;
const QString optionsFileName;

// What decides whether a page needs its settings sent again.
struct PageSettings {
  int paperSize = 0;
  long long width = 0;
  long long height = 0;
  int bin = 0;
  PrinterOrientation orientation = PrinterOrientation::Portrait;
  DuplexMode duplex = DuplexMode::None;
  bool operator==(const PageSettings&) const = default;
};

// One call of Print: the state that lives from choosing the printer to the end of the job.
class PrintLoop {
 public:
  PrintLoop(PrintContext& context, PreviewPages& pages, Report& report, CustomPrinter& printer,
            PageSequence pageNumbers, PrintOutcome& outcome)
      : m_context(context),
        m_pages(pages),
        m_report(report),
        m_printer(printer),
        m_pageNumbers(std::move(pageNumbers)),
        m_terminated(report.engine() ? report.engine()->terminated : m_ownTerminated),
        m_outcome(outcome) {}

  void doPrint();

 private:
  bool printPages();
  bool printPage(long long entry);
  void openProgress();
  void reportProgress(int pageNo);
  void closeProgress();
  void drawOn(Canvas& canvas, int index);

  PrintContext& m_context;
  PreviewPages& m_pages;
  Report& m_report;
  CustomPrinter& m_printer;
  PageSequence m_pageNumbers;
  std::vector<int> m_usedBins;
  bool m_ownTerminated = false;
  bool& m_terminated;  // the report's cancelled flag: its fill's, when it has one
  PrintOutcome& m_outcome;
  bool m_printed = false;
  long long m_printedPages = 0;
  int m_copy = 1;
  long long m_entries = 0;
  PageSettings m_last;
  ProgressWindow* m_progress = nullptr;
};

void PrintLoop::doPrint() {
  m_terminated = false;
  openProgress();
  m_printer.setTitle(m_report.reportOptions.name);
  PrintOptions& options = m_report.printOptions;
  if (options.copies < 1) options.copies = 1;
  m_entries = m_pageNumbers.empty() ? m_pages.getCount() : m_pageNumbers.size();

  try {
    if (options.collate) {
      // Counted so that the largest number of copies ends too, without a wrap.
      for (int copy = 1;; ++copy) {
        m_copy = copy;
        printPages();
        if (m_terminated || copy >= options.copies) break;
      }
    } else {
      printPages();
    }
  } catch (...) {
    // A page that could not be drawn ends the print: nothing half-made is sent,
    // and the window it disabled comes back.
    if (m_printer.printing()) m_printer.abort();
    closeProgress();
    throw;
  }
  if (m_printed) m_printer.endDoc();
  closeProgress();
  if (!m_printed) return;
  // Labels that never reach the printer are a failure the user must hear of.
  if (!m_printer.deliveryError().isEmpty())
    m_outcome.deliveryError = jobRefusedText.arg(m_printer.name(), m_printer.deliveryError());
  else if (const std::optional<SubmittedJob>& job = m_printer.lastJob()) {
    m_outcome.jobs.push_back(*job);
    if (!job->stalled.isEmpty())
      m_outcome.stalledJobs << jobStalledText.arg(QString::number(job->id), job->printer, job->stalled);
  }
}

bool PrintLoop::printPages() {
  m_printedPages = 0;
  const bool reverse = m_report.printOptions.reverse;
  for (long long i = 0; i < m_entries; ++i)
    if (!printPage(reverse ? m_entries - 1 - i : i)) return false;
  return true;
}

bool PrintLoop::printPage(long long entry) {
  const PrintOptions& options = m_report.printOptions;
  const int index = m_pageNumbers.empty() ? static_cast<int>(entry) : m_pageNumbers.at(entry) - 1;
  if (index < 0 || index >= m_pages.getCount()) return true;
  if (options.printPages == PrintPages::Odd && (index + 1) % 2 == 0) return true;
  if (options.printPages == PrintPages::Even && (index + 1) % 2 != 0) return true;

  if (m_terminated) {
    m_printer.abort();
    return false;
  }

  const std::unique_ptr<ReportPage> page = m_pages.getPage(index);
  if (!page) return true;
  int copies = 1;
  if (options.collate) {
    m_pages.copyNo = m_copy;
  } else {
    copies = options.copies;
    m_pages.copyNo = 1;
  }

  int bin = page->bin;
  if (std::find(m_usedBins.begin(), m_usedBins.end(), page->bin) == m_usedBins.end())
    m_usedBins.push_back(page->bin);
  else
    bin = page->binOtherPages;
  const DuplexMode duplex = optionsDuplex != DuplexMode::None ? optionsDuplex : page->duplex;

  if (!m_printed) m_printer.beginDoc();
  const PageSettings settings{page->paperSize(),
                              roundHalfEven(page->paperWidth()),
                              roundHalfEven(page->paperHeight()),
                              bin,
                              page->orientation,
                              duplex};
  if (!m_printed || settings != m_last)
    m_printer.setPrintParams(page->paperSize(), page->paperWidth(), page->paperHeight(), page->orientation, bin, duplex,
                             copies);

  m_printer.beginPage();
  if (Canvas* canvas = m_printer.canvas()) drawOn(*canvas, index);
  reportProgress(index + 1);
  m_printer.endPage();
  m_context.pump().processMessages();

  m_printed = true;
  ++m_printedPages;
  ++m_outcome.pagesSent;
  m_last = settings;
  m_pages.clearPageCache();
  return true;
}

// The device's origin is the printable area's corner; the margins, in whole
// millimetres, put the page's origin back on the paper's corner.
void PrintLoop::drawOn(Canvas& canvas, int index) {
  const QPoint dpi = m_printer.dpi();
  const DeviceMapping mapping{static_cast<double>(dpi.x()) / reportPixelsPerInch,
                              static_cast<double>(dpi.y()) / reportPixelsPerInch,
                              -m_printer.leftMargin() * dpi.x() / mmPerInch,
                              -m_printer.topMargin() * dpi.y() / mmPerInch};
  m_outcome.addProblems(index, drawPage(m_pages, index, canvas, mapping, m_context.render()));
}

void PrintLoop::openProgress() {
  if (!m_report.showProgress || m_report.engineOptions.enableThreadSafe) return;
  m_progress = &m_context.openProgressWindow();
  m_progress->start(QString());
}

void PrintLoop::reportProgress(int pageNo) {
  if (!m_progress) return;
  // A Cancel pressed since the last page becomes the report's flag.
  if (m_progress->terminated()) m_terminated = true;
  m_progress->setMessage(QStringLiteral("Printing page %1").arg(pageNo));
  m_context.pump().processMessages();
}

void PrintLoop::closeProgress() {
  if (!m_progress) return;
  m_progress = nullptr;
  m_context.closeProgressWindow();
}

}  // namespace

void selectPrinter(PrintContext& context, const Report& report) {
  context.printers().selectPrinter(report.printOptions.printer);
}

PrintOutcome print(PrintContext& context, Report& report) { return print(context, report.previewPages(), report); }

PrintOutcome print(PrintContext& context, PreviewPages& pages, Report& report) {
  return print(context, pages, report, PageSequence::parse(report.printOptions.pageNumbers));
}

PrintOutcome print(PrintContext& context, Report& report, const PageSequence& pageNumbers) {
  return print(context, report.previewPages(), report, pageNumbers);
}

PrintOutcome print(PrintContext& context, PreviewPages& pages, Report& report, const PageSequence& pageNumbers) {
  PrintOutcome outcome;
  // A print service that had no printers at the last look may have some now
  // (its scheduler was down at the first print): look again.
  Printers& printers = context.printersFound();
  if (!printers.hasPhysicalPrinters()) {
    outcome.noPrinters = true;
    outcome.refusals << context.takeRefusals() << noPrintersText;
    return outcome;
  }
  pages.printScale = 1.0;
  const PrintOptions saved = report.printOptions;
  // Whatever happens below, the options and the copy number come back.
  struct Restore {
    PreviewPages& pages;
    Report& report;
    const PrintOptions& saved;
    ~Restore() {
      pages.copyNo = 0;
      report.printOptions = saved;
    }
  } restore{pages, report, saved};

  selectPrinter(context, report);
  CustomPrinter& printer = *printers.printer();
  printer.setFileName(optionsFileName);
  if (!printer.initialized()) {
    outcome.refusals << context.takeRefusals() << invalidPrinterText;
    return outcome;
  }
  outcome.refusals << context.takeRefusals();
  pages.clearPageCache();
  PrintLoop(context, pages, report, printer, pageNumbers, outcome).doPrint();
  // A page whose settings the device answered with no resolution.
  outcome.refusals << context.takeRefusals();
  return outcome;
}

}  // namespace guias

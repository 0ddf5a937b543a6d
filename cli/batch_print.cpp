#include "cli/batch_print.h"

#include "cli/terminal_output.h"
#include "cli/values_row_source.h"
#include "erp/connection.h"
#include "erp/item_query.h"
#include "labels/fill/db_data_set.h"
#include "labels/fill/engine.h"
#include "labels/layout/layout_document.h"
#include "labels/layout/layout_error.h"
#include "labels/print/page_sequence.h"
#include "labels/print/print.h"
#include "labels/print/print_context.h"
#include "labels/print/printers.h"
#include "labels/render/text_drawer.h"
#include "labels/template/label_template.h"
#include "labels/template/page.h"
#include "labels/template/preview_pages.h"
#include "labels/template/report.h"
#include "labels/template/variables.h"
#include "platform/error_text.h"
#include "platform/event_pump.h"
#include "platform/print_service.h"
#include "platform/progress_window.h"
#include "platform/qt/core_dumps.h"
#include "platform/qt/qt_file_print_service.h"
#include "platform/qt/qt_print_service.h"

#include <QScopeGuard>
#include <functional>
#include <memory>

namespace guias {

namespace {

// The file print service the request asks for; none for the system's printers.
std::unique_ptr<QtFilePrintService> fileServiceFor(const PrintRequest& request) {
  if (!request.pdfFile.isEmpty())
    return std::make_unique<QtFilePrintService>(QtFilePrintService::Kind::Pdf, request.pdfFile, 600,
                                                request.outputName);
  if (!request.pngPrefix.isEmpty())
    return std::make_unique<QtFilePrintService>(
        request.grey ? QtFilePrintService::Kind::GreyPng : QtFilePrintService::Kind::Png, request.pngPrefix,
        request.dpi, request.outputName);
  return nullptr;
}

// How messages name the label of Code ("label" alone for the --values row).
QString labelOf(const QString& code) {
  return code.isEmpty() ? QStringLiteral("label") : QStringLiteral("label of '%1'").arg(code);
}

QString quoted(const QStringList& list) { return u'\'' + list.join(QStringLiteral("', '")) + u'\''; }

QStringList namesOf(const std::vector<CodeRows>& codes) {
  QStringList names;
  for (const CodeRows& code : codes) names << code.code;
  return names;
}

// The page list of one job for the print loop: each code's pages in Copies
// collated passes, code after code. Held as runs, so that its size does not
// grow with the copies.
PageSequence pageListOf(const std::vector<CodeRows>& codes, int copies) {
  PageSequence pages;
  for (const CodeRows& code : codes) pages.append(code.first + 1, code.first + code.count, copies);
  return pages;
}

}  // namespace

// No window: no progress window and no pauses for one.
struct BatchPrint::Printing {
  explicit Printing(std::unique_ptr<PrintService> printService) : service(std::move(printService)) {}
  std::unique_ptr<PrintService> service;
  IdleEventPump pump;
  NoProgressWindows progress;
  TextDrawer textDrawer;
  Variables variables;
  PrintContext context{*service, pump, progress, RenderContext{textDrawer, variables}};
};

bool BatchPrint::printsOnPrinter() const { return m_request.pdfFile.isEmpty() && m_request.pngPrefix.isEmpty(); }

BatchPrint::BatchPrint(const PrintRequest& request, QTextStream& out, QTextStream& err)
    : m_request(request), m_out(out), m_err(err) {}

BatchPrint::~BatchPrint() = default;

void BatchPrint::startPrinting() {
  std::unique_ptr<QtFilePrintService> files = fileServiceFor(m_request);
  m_files = files.get();
  m_printing = std::make_unique<Printing>(files ? std::unique_ptr<PrintService>(std::move(files))
                                                : std::make_unique<QtPrintService>());
}

void BatchPrint::reportRefusals() {
  for (const QString& text : m_printing->context.takeRefusals()) report(text);
}

// Every message once, behind the program's name: the connection's error and
// the query's attempt after it are often the same words.
void BatchPrint::report(const QString& text) {
  if (text == m_lastReport) return;
  m_lastReport = text;
  m_err << "guias-print: " << escapedControls(text) << Qt::endl;
}

ExitCode BatchPrint::run() {
  if (m_request.listPrinters) return listPrinters();
  return m_request.values ? printFromValues() : printFromDatabase();
}

ExitCode BatchPrint::listPrinters() {
  QtPrintService service;
  const QString fallback = service.defaultPrinterName();
  for (const QString& name : service.printerNames()) m_out << (name == fallback ? "* " : "  ") << name << Qt::endl;
  return ExitCode::Done;
}

bool BatchPrint::loadSettings() {
  forbidCoreDumps();  // the settings may hold the password, even when they cannot be used
  try {
    m_settings = ConnectionSettings::load(ConnectionSettings::defaultPath());
    return true;
  } catch (...) {
    report(errorBoxText(std::current_exception()));
    return false;
  }
}

ExitCode BatchPrint::printFromDatabase() {
  if (!loadSettings()) return ExitCode::NoData;
  auto connection = std::make_unique<Connection>(*m_settings);
  ItemQuery query(*connection, connection->settings().statement);
  // As at the window's start: the connection's error, then the query's own attempt.
  for (const auto& step :
       {std::function<void()>([&] { connection->open(); }), std::function<void()>([&] { query.open(); })}) {
    try {
      step();
    } catch (...) {
      report(errorBoxText(std::current_exception()));
    }
  }
  if (!query.active()) return ExitCode::NoData;
  BatchRows rows(query, m_request.itemCodes);
  for (const QString& code : rows.missingCodes()) report(QStringLiteral("No item with the code '%1'").arg(code));
  if (!rows.missingCodes().isEmpty()) return ExitCode::NoData;
  return printCodes(rows, rows.codes());
}

ExitCode BatchPrint::printFromValues() {
  // Only the printer is read from the settings, and only to print on one.
  if (printsOnPrinter() && m_request.printer.isEmpty() && !loadSettings()) return ExitCode::NoData;
  ValuesRowSource row(*m_request.values);
  const int codeColumn = row.findField(QStringLiteral("ItemCode"));
  const QString code = codeColumn < 0 ? QString() : row.fieldValue(codeColumn).toString();
  for (const QString& wanted : m_request.itemCodes)
    if (wanted != code) {
      report(QStringLiteral("No item with the code '%1'").arg(wanted));
      return ExitCode::NoData;
    }
  return printCodes(row, {CodeRows{QString(), 0, 1}});
}

// The label of --template, else of the settings' Label/Template, else the
// built-in one.
std::unique_ptr<Report> BatchPrint::createLabel() const {
  QString path = m_request.templateFile;
  if (path.isEmpty() && m_settings) path = m_settings->labelTemplate;
  return path.isEmpty() ? createLabelReport() : readLayoutDocument(path);
}

ExitCode BatchPrint::printCodes(RowSource& rows, const std::vector<CodeRows>& codes) {
  std::unique_ptr<Report> label;
  try {
    label = createLabel();
  } catch (const LayoutError& error) {
    report(error.message());
    return ExitCode::NoData;
  }
  startPrinting();
  // The service and its files are closed when the request's printing ends.
  const auto stopPrinting = qScopeGuard([this] {
    m_printing.reset();
    m_files = nullptr;
  });
  PrintContext& printing = m_printing->context;
  if (!m_request.printer.isEmpty() && printing.printers().indexOf(m_request.printer) < 0) {
    reportRefusals();
    report(QStringLiteral("No printer named '%1'; guias-print --list-printers lists them").arg(m_request.printer));
    return ExitCode::BadArgument;
  }
  // --printer, else the settings' Printer/Name, else the default printer.
  QString printer = m_request.printer;
  if (printer.isEmpty() && printsOnPrinter() && m_settings) {
    // A print service that does not answer is a printer failure (code 3), not the setting's fault.
    printing.printers();
    try {
      printer = checkedPrinterName(printing, m_settings->printerName, m_settings->unknownPrinterText());
    } catch (...) {
      reportRefusals();
      report(errorBoxText(std::current_exception()));
      return ExitCode::NoData;
    }
  }
  reportRefusals();

  installEngine(*label, printing.render().variables);
  DbDataSet dataSet;
  nameAsLabelDataSet(dataSet);
  dataSet.dataSet = &rows;
  label->bindDatasets();
  label->printOptions.showDialog = false;
  if (!printer.isEmpty()) label->printOptions.printer = printer;

  ExitCode result = printJobs(*label, codes);
  if (m_files) {
    try {
      m_files->finish();
    } catch (...) {
      report(errorBoxText(std::current_exception()));
      result = ExitCode::PrintFailed;
    }
  }
  return result;
}

// The labels of every code are filled at once; a job then prints the pages of
// its codes.
ExitCode BatchPrint::printJobs(Report& label, const std::vector<CodeRows>& codes) {
  try {
    if (!label.prepareReport(true)) {
      const QString errors = label.errors().items().join(QStringLiteral("; "));
      if (codes.size() == 1)
        report(
            QStringLiteral("The %1 cannot be filled, so it was not printed: %2").arg(labelOf(codes[0].code), errors));
      else
        report(QStringLiteral("The labels of %1 cannot be filled, so none was printed: %2")
                   .arg(quoted(namesOf(codes)), errors));
      return ExitCode::NoData;
    }
  } catch (...) {
    report(errorBoxText(std::current_exception()));
    return ExitCode::PrintFailed;
  }
  if (!m_request.jobPerCode) {
    const ExitCode result = printJob(label, codes);
    if (result != ExitCode::Done) reportLostJob(codes);
    if (result != ExitCode::Done || !m_barcodeFailed) return result;
    return ExitCode::NoData;
  }
  for (size_t i = 0; i < codes.size(); ++i) {
    const ExitCode result = printJob(label, {codes[i]});
    if (result != ExitCode::Done) {
      reportStop(codes, static_cast<qsizetype>(i), pagesKept());
      return result;
    }
  }
  return m_barcodeFailed ? ExitCode::NoData : ExitCode::Done;
}

ExitCode BatchPrint::printJob(Report& label, const std::vector<CodeRows>& codes) {
  // A code's copies follow one another, as in a job of its own; so one code
  // may leave its copies to the print loop.
  const bool several = codes.size() > 1;
  label.printOptions.copies = several ? 1 : m_request.copies;
  m_pagesBeforeJob = pagesWritten();
  PrintContext& printing = m_printing->context;
  try {
    const PrintOutcome outcome = print(printing, label, pageListOf(codes, several ? m_request.copies : 1));
    for (const QString& text : outcome.refusals) report(text);
    if (!outcome.deliveryError.isEmpty())
      throw PrintServiceError(outcome.deliveryError);  // said as the window's error box says it
    announceJobs(outcome);
    if (outcome.noPrinters) return ExitCode::PrintFailed;
    // A job queued that does not print is said as the print service says it.
    for (const QString& text : outcome.stalledJobs) report(text);
    if (!outcome.stalledJobs.isEmpty()) return ExitCode::PrintFailed;
    reportBarcodeErrors(outcome, codes);
    return ExitCode::Done;
  } catch (...) {
    reportRefusals();
    report(errorBoxText(std::current_exception()));
    return ExitCode::PrintFailed;
  }
}

// One line on stdout for each job the print service took, as lp says "request id is ...".
void BatchPrint::announceJobs(const PrintOutcome& outcome) {
  for (const SubmittedJob& job : outcome.jobs) {
    if (m_request.quiet) continue;
    m_out << job.printer << ": job " << job.id << ", " << job.pages << (job.pages == 1 ? " page" : " pages")
          << Qt::endl;
  }
}

// A label whose barcode builds no symbol still prints, with the error text in
// the symbol's place; the run goes on and ends with NoData.
void BatchPrint::reportBarcodeErrors(const PrintOutcome& outcome, const std::vector<CodeRows>& codes) {
  for (const CodeRows& code : codes) {
    const QStringList errors = outcome.problemTexts(code.first, code.count);
    if (errors.isEmpty()) continue;
    m_barcodeFailed = true;
    report(QStringLiteral("The barcode of the %1 cannot be drawn and was printed as its error text: %2")
               .arg(labelOf(code.code), errors.join(QStringLiteral("; "))));
  }
}

qint64 BatchPrint::pagesOf(const CodeRows& code) const { return qint64{code.count} * m_request.copies; }

const QtFilePrintService* BatchPrint::pageFiles() const {
  return m_files && m_files->writesPageFiles() ? m_files : nullptr;
}

int BatchPrint::pagesWritten() const { return pageFiles() ? pageFiles()->pagesWritten() : 0; }

// PNG files stay as each page is written; a job on a printer, or a PDF, is
// whole or nothing.
int BatchPrint::pagesKept() const { return pagesWritten() - m_pagesBeforeJob; }

void BatchPrint::reportLostJob(const std::vector<CodeRows>& codes) {
  if (codes.size() < 2) return;
  if (!pageFiles()) {
    report(QStringLiteral("Nothing was printed: the job held the labels of ") + quoted(namesOf(codes)));
    return;
  }
  qint64 kept = pagesKept();
  qsizetype failed = 0;
  while (failed < static_cast<qsizetype>(codes.size()) && kept >= pagesOf(codes[failed]))
    kept -= pagesOf(codes[failed++]);
  if (failed < static_cast<qsizetype>(codes.size())) reportStop(codes, failed, kept);
}

void BatchPrint::reportStop(const std::vector<CodeRows>& codes, qsizetype failed, qint64 printedPages) {
  if (codes.size() < 2) return;
  const QStringList names = namesOf(codes);
  QString text =
      QStringLiteral("Stopped at '%1', whose labels were %2")
          .arg(names[failed], printedPages > 0 ? QStringLiteral("printed in part") : QStringLiteral("not printed"));
  text += failed == 0 ? QStringLiteral("; nothing was printed before it")
                      : QStringLiteral("; printed before it: ") + quoted(names.first(failed));
  if (failed + 1 < names.size()) text += QStringLiteral("; not printed after it: ") + quoted(names.sliced(failed + 1));
  report(text);
}

}  // namespace guias

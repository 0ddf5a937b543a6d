#include "cli/batch_print.h"

#include "cli/values_row_source.h"
#include "erp/connection.h"
#include "erp/item_query.h"
#include "labels/fill/db_data_set.h"
#include "labels/fill/engine.h"
#include "labels/print/print.h"
#include "labels/print/printers.h"
#include "labels/render/barcode_draw.h"
#include "labels/template/label_template.h"
#include "platform/error_text.h"
#include "platform/print_service.h"
#include "platform/qt/qt_file_print_service.h"
#include "platform/qt/qt_print_service.h"

#include <QScopeGuard>
#include <memory>

namespace guias {

namespace {

// The print service the request asks for: files, or the system's printers.
std::unique_ptr<PrintService> serviceFor(const PrintRequest& request) {
  if (!request.pdfFile.isEmpty())
    return std::make_unique<QtFilePrintService>(QtFilePrintService::Kind::Pdf, request.pdfFile, 600);
  if (!request.pngPrefix.isEmpty())
    return std::make_unique<QtFilePrintService>(QtFilePrintService::Kind::Png, request.pngPrefix, request.dpi);
  return std::make_unique<QtPrintService>();
}

// How messages name the label of Code ("label" alone for the --values row).
QString labelOf(const QString& code) {
  return code.isEmpty() ? QStringLiteral("label") : QStringLiteral("label of '%1'").arg(code);
}

// Installs a print service for the lifetime of this object.
class ServiceScope {
 public:
  explicit ServiceScope(std::unique_ptr<PrintService> service) : m_service(std::move(service)) {
    m_previous = setPrintService(m_service.get());
    frxResetPrinters();
  }
  ~ServiceScope() {
    frxResetPrinters();
    setPrintService(m_previous);
  }
  PrintService& service() { return *m_service; }

 private:
  std::unique_ptr<PrintService> m_service;
  PrintService* m_previous;
};

}  // namespace

bool BatchPrint::printsOnPrinter() const { return m_request.pdfFile.isEmpty() && m_request.pngPrefix.isEmpty(); }

BatchPrint::BatchPrint(const PrintRequest& request, QTextStream& out, QTextStream& err)
    : m_request(request), m_out(out), m_err(err) {}

// Every message once, behind the program's name: the connection's error and
// the query's attempt after it are often the same words.
void BatchPrint::report(const QString& text) {
  if (text == m_lastReport) return;
  m_lastReport = text;
  m_err << "guias-print: " << text << Qt::endl;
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
  return printCodes(query, &query);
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
  return printCodes(row, nullptr);
}

ExitCode BatchPrint::printCodes(RowSource& rows, ItemQuery* query) {
  if (query) {
    bool allFound = true;
    for (const QString& code : m_request.itemCodes) {
      query->restrictToItemCode(code);
      if (query->recordCount() == 0) {
        report(QStringLiteral("No item with the code '%1'").arg(code));
        allFound = false;
      }
    }
    query->clearRestriction();
    if (!allFound) return ExitCode::NoData;
  }

  ServiceScope scope(serviceFor(m_request));
  if (!m_request.printer.isEmpty() && frxPrinters().indexOf(m_request.printer) < 0) {
    report(QStringLiteral("No printer named '%1'; guias-print --list-printers lists them").arg(m_request.printer));
    return ExitCode::BadArgument;
  }
  // --printer, else the settings' Printer/Name, else the default printer.
  QString printer = m_request.printer;
  if (printer.isEmpty() && printsOnPrinter() && m_settings) {
    // A print service that does not answer is a printer failure (code 3), not the setting's fault.
    frxPrinters();
    try {
      printer = checkedPrinterName(m_settings->printerName, m_settings->unknownPrinterText());
    } catch (...) {
      report(errorBoxText(std::current_exception()));
      return ExitCode::NoData;
    }
  }

  std::unique_ptr<Report> label = createLabelReport();
  installEngine(*label);
  DbDataSet dataSet;
  nameAsLabelDataSet(dataSet);
  dataSet.dataSet = &rows;
  label->bindDatasets();
  label->printOptions.copies = m_request.copies;
  label->printOptions.showDialog = false;
  label->engineOptions.silentMode = SilentMode::Silent;  // printJob reports a fill's errors
  if (!printer.isEmpty()) label->printOptions.printer = printer;

  ExitCode result = printJobs(*label, query);
  if (auto* files = dynamic_cast<QtFilePrintService*>(&scope.service())) {
    try {
      files->finish();
    } catch (...) {
      report(errorBoxText(std::current_exception()));
      result = ExitCode::PrintFailed;
    }
  }
  return result;
}

ExitCode BatchPrint::printJobs(Report& label, ItemQuery* query) {
  const QStringList codes = query ? m_request.itemCodes : QStringList{QString()};
  for (qsizetype i = 0; i < codes.size(); ++i) {
    const ExitCode result = printJob(label, query, codes[i]);
    if (result != ExitCode::Done) {
      reportStop(codes, i);
      return result;
    }
  }
  return m_barcodeFailed ? ExitCode::NoData : ExitCode::Done;
}

ExitCode BatchPrint::printJob(Report& label, ItemQuery* query, const QString& code) {
  const auto restore = qScopeGuard([&] {
    if (query) query->clearRestriction();
  });
  try {
    if (query) query->restrictToItemCode(code);
    if (!label.prepareReport(true)) {
      report(QStringLiteral("The %1 cannot be filled, so it was not printed: %2")
                 .arg(labelOf(code), label.errors().items().join(QStringLiteral("; "))));
      return ExitCode::NoData;
    }
    const bool printed = print(label);
    announceJobs();
    if (!printed) return ExitCode::PrintFailed;
    reportBarcodeErrors(label, code);
    return ExitCode::Done;
  } catch (...) {
    report(errorBoxText(std::current_exception()));
    return ExitCode::PrintFailed;
  }
}

// One line on stdout for each job the print service took, as lp says "request id is ...".
void BatchPrint::announceJobs() {
  for (const SubmittedJob& job : printService().takeSubmittedJobs()) {
    if (m_request.quiet) continue;
    m_out << job.printer << ": job " << job.id << ", " << job.pages << (job.pages == 1 ? " page" : " pages")
          << Qt::endl;
  }
}

// A label whose barcode builds no symbol still prints, with the error text in
// the symbol's place; the run goes on and ends with NoData.
void BatchPrint::reportBarcodeErrors(Report& label, const QString& code) {
  const QStringList errors = barcodeErrors(label.previewPages());
  if (errors.isEmpty()) return;
  m_barcodeFailed = true;
  report(QStringLiteral("The barcode of the %1 cannot be drawn and was printed as its error text: %2")
             .arg(labelOf(code), errors.join(QStringLiteral("; "))));
}

void BatchPrint::reportStop(const QStringList& codes, qsizetype failed) {
  if (codes.size() < 2) return;
  const auto quoted = [](const QStringList& list) { return u'\'' + list.join(QStringLiteral("', '")) + u'\''; };
  QString text = QStringLiteral("Stopped at '%1', whose labels were not printed").arg(codes[failed]);
  text += failed == 0 ? QStringLiteral("; nothing was printed before it")
                      : QStringLiteral("; printed before it: ") + quoted(codes.first(failed));
  if (failed + 1 < codes.size()) text += QStringLiteral("; not printed after it: ") + quoted(codes.sliced(failed + 1));
  report(text);
}

}  // namespace guias

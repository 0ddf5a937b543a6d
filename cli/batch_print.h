#pragma once

#include "cli/batch_rows.h"
#include "cli/print_request.h"
#include "erp/connection_settings.h"

#include <QTextStream>
#include <memory>
#include <optional>
#include <vector>

namespace guias {

class PrintContext;
class PrintService;
class QtFilePrintService;
class Report;
class RowSource;
struct PrintOutcome;

// Exit codes of guias-print.
enum class ExitCode { Done = 0, BadArgument = 1, NoData = 2, PrintFailed = 3 };

// Runs one request: reads the rows as the window does (or takes the one row
// given), checks every item code first, fills the labels of all of them, then
// prints them as one job (or one job per code) on the chosen printer
// (--printer, else the settings' Printer/Name, else the default one), or
// writes them to PDF or PNG. No dialog, no progress window; what the window
// would show in a box goes to Err. The first failure ends the run.
class BatchPrint {
 public:
  BatchPrint(const PrintRequest& request, QTextStream& out, QTextStream& err);
  ~BatchPrint();
  ExitCode run();

 private:
  ExitCode listPrinters();
  // Reads the settings into m_settings; says why and gives false when they cannot be used.
  bool loadSettings();
  bool printsOnPrinter() const;
  ExitCode printFromDatabase();
  ExitCode printFromValues();
  // Codes: the rows of each code among Rows (one code, named "", for the given row).
  ExitCode printCodes(RowSource& rows, const std::vector<CodeRows>& codes);
  std::unique_ptr<Report> createLabel() const;
  // One job for all codes, or one per code.
  ExitCode printJobs(Report& label, const std::vector<CodeRows>& codes);
  // The labels of Codes as one job; says why when they cannot be printed.
  ExitCode printJob(Report& label, const std::vector<CodeRows>& codes);
  // Which codes were printed, which one failed (PrintedPages of its labels
  // were) and which were left, when there are several.
  void reportStop(const std::vector<CodeRows>& codes, qsizetype failed, qint64 printedPages);
  // After the one job of Codes failed: what of it was printed.
  void reportLostJob(const std::vector<CodeRows>& codes);
  // Names each code whose printed labels carry a barcode that could not be drawn.
  void reportBarcodeErrors(const PrintOutcome& outcome, const std::vector<CodeRows>& codes);
  // Says what the printers refused since the last look, a line each.
  void reportRefusals();
  // One line on stdout for each job the print service took.
  void announceJobs(const PrintOutcome& outcome);
  qint64 pagesOf(const CodeRows& code) const;
  // Makes the print service the request asks for (files, or the system's
  // printers) and the context printing goes through.
  void startPrinting();
  // The file print service when it writes a file a page (PNG), else null.
  const QtFilePrintService* pageFiles() const;
  // PNG pages written so far, by every job of the run.
  int pagesWritten() const;
  // The pages of the last job that stay written although it failed.
  int pagesKept() const;
  void report(const QString& text);

  const PrintRequest& m_request;
  QTextStream& m_out;
  QTextStream& m_err;
  bool m_barcodeFailed = false;
  int m_pagesBeforeJob = 0;
  QString m_lastReport;
  std::optional<ConnectionSettings> m_settings;
  // What printing goes through, once the run prints: the request's own service.
  struct Printing;
  std::unique_ptr<Printing> m_printing;
  QtFilePrintService* m_files = nullptr;  // the service, when it writes files
};

}  // namespace guias

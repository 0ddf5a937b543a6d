#pragma once

#include "cli/print_request.h"
#include "erp/connection_settings.h"

#include <QTextStream>
#include <optional>

namespace guias {

class Report;
class RowSource;
class ItemQuery;

// Exit codes of guias-print.
enum class ExitCode { Done = 0, BadArgument = 1, NoData = 2, PrintFailed = 3 };

// Runs one request: reads the rows as the window does (or takes the one row
// given), checks every item code first, then prints each code's labels as one
// job on the chosen printer (--printer, else the settings' Printer/Name, else
// the default one), or writes them to PDF or PNG. No dialog, no
// progress window; what the window would show in a box goes to Err. The first
// code that fails (a label that cannot be filled prints nothing) ends the run.
class BatchPrint {
 public:
  BatchPrint(const PrintRequest& request, QTextStream& out, QTextStream& err);
  ExitCode run();

 private:
  ExitCode listPrinters();
  // Reads the settings into m_settings; says why and gives false when they cannot be used.
  bool loadSettings();
  bool printsOnPrinter() const;
  ExitCode printFromDatabase();
  ExitCode printFromValues();
  ExitCode printCodes(RowSource& rows, ItemQuery* query);
  // One job per code (one for the given row when Query is null).
  ExitCode printJobs(Report& report, ItemQuery* query);
  // Code's labels (the given row's when Query is null); says why when they cannot be printed.
  ExitCode printJob(Report& report, ItemQuery* query, const QString& code);
  // Which codes were printed, which one failed and which were left, when there are several.
  void reportStop(const QStringList& codes, qsizetype failed);
  // Names the code whose printed labels carry a barcode that could not be drawn.
  void reportBarcodeErrors(Report& label, const QString& code);
  void announceJobs();
  void report(const QString& text);

  const PrintRequest& m_request;
  QTextStream& m_out;
  QTextStream& m_err;
  bool m_barcodeFailed = false;
  QString m_lastReport;
  std::optional<ConnectionSettings> m_settings;
};

}  // namespace guias

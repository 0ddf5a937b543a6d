#pragma once

#include "cli/print_request.h"

#include <QTextStream>

class TfrxReport;
class TRowSource;
class TItemQuery;

// Exit codes of guias-print.
enum TExitCode { ecDone = 0, ecBadArgument = 1, ecNoData = 2, ecPrintFailed = 3 };

// Runs one request: reads the rows as the window does (or takes the one row
// given), checks every item code first, then prints each code's labels as one
// job on the chosen printer, or writes them to PDF or PNG. No dialog, no
// progress window; what the window would show in a box goes to Err.
class TBatchPrint {
public:
  TBatchPrint(const TPrintRequest& Request, QTextStream& Out, QTextStream& Err);
  TExitCode Run();

private:
  TExitCode ListPrinters();
  TExitCode PrintFromDatabase();
  TExitCode PrintFromValues();
  TExitCode PrintCodes(TRowSource& Rows, TItemQuery* Query);
  // One job per code (one for the given row when Query is null).
  TExitCode PrintJobs(TfrxReport& Report, TItemQuery* Query);
  void Report(const QString& Text);

  const TPrintRequest& FRequest;
  QTextStream& FOut;
  QTextStream& FErr;
};

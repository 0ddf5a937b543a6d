#pragma once

#include "platform/print_service.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace guias {

// A problem met while drawing a prepared page (a barcode drawn as its error
// text): the page, from 0, and the text.
struct PageProblem {
  int page = 0;
  QString text;
  bool operator==(const PageProblem&) const = default;
};

// What one print did, for the window to show and guias-print to write.
struct PrintOutcome {
  // No printer is installed: nothing was tried (refusals says so).
  bool noPrinters = false;
  // What stopped the print or a printer before any page, as the user is told
  // it in an error box, in order: "No printers installed on your system",
  // "Printer selected is not valid".
  QStringList refusals;
  // Pages drawn and ended on the printer, every copy counted.
  long long pagesSent = 0;
  // The jobs the print service took, with its numbers for them.
  std::vector<SubmittedJob> jobs;
  // The problems of the pages drawn, each once, by page.
  std::vector<PageProblem> problems;
  // A job the print service did not take: the printer's name and the
  // service's reason, as the user reads it; empty when it took the job.
  QString deliveryError;
  // The jobs taken that do not print, each named with what the print
  // service says keeps it, as the user reads it.
  QStringList stalledJobs;

  // Records the problems Texts of Page, each once, keeping the pages in order.
  void addProblems(int page, const QStringList& texts);
  // The problem texts of PageCount pages from FirstPage on, each text once, in page order.
  QStringList problemTexts(int firstPage, int pageCount) const;
  // The same for every page.
  QStringList problemTexts() const;
};

}  // namespace guias

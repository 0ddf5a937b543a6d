#pragma once

namespace guias {

class PageSequence;
class PreviewPages;
class Report;

// Sends the report's prepared pages to the current printer as one job, every
// copy a repetition of the pages, with the progress window up meanwhile; no
// dialog. False only when no printer is installed (after saying so); a refused
// printer and a cancelled job give true. The print options come back as they
// were, and an error from drawing a page reaches the caller after the job was
// dropped and the progress window closed; so does a job that the print service
// did not take (EPrintServiceError, naming the printer and the service's reason).
bool print(Report& report);
// The same for Pages, printed with Report's options.
bool print(PreviewPages& pages, Report& report);
// The same with PageNumbers in place of the options' PageNumbers text: for a
// list too long to spell out (a million copies of several labels).
bool print(Report& report, const PageSequence& pageNumbers);
bool print(PreviewPages& pages, Report& report, const PageSequence& pageNumbers);

// Makes the printer named by the report's print options current, when one
// has that name (letter case aside).
void selectPrinter(const Report& report);

}  // namespace guias

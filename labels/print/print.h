#pragma once

#include <QString>
#include <vector>

namespace guias {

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

// Makes the printer named by the report's print options current, when one
// has that name (letter case aside).
void selectPrinter(const Report& report);

// Page numbers from text such as "1,3-5": numbers from 1, in the order given;
// what is not a number or a range is left out.
std::vector<int> parsePageNumbers(const QString& text);

}  // namespace guias

#pragma once

#include "labels/print/print_outcome.h"

namespace guias {

class PageSequence;
class PreviewPages;
class PrintContext;
class Report;

// Sends the report's prepared pages to the current printer of Context as one
// job, every copy a repetition of the pages, with the progress window up
// meanwhile; no dialog. Answers what happened: no printer installed, a printer
// refused (nothing printed), or the pages sent, the job the service took or
// why it did not take it, and the problems met drawing the pages. A cancelled
// job is no error. The print options come back as they were, and an error
// from drawing a page reaches the caller after the job was dropped and the
// progress window closed.
PrintOutcome print(PrintContext& context, Report& report);
// The same for Pages, printed with Report's options.
PrintOutcome print(PrintContext& context, PreviewPages& pages, Report& report);
// The same with PageNumbers in place of the options' PageNumbers text: for a
// list too long to spell out (a million copies of several labels).
PrintOutcome print(PrintContext& context, Report& report, const PageSequence& pageNumbers);
PrintOutcome print(PrintContext& context, PreviewPages& pages, Report& report, const PageSequence& pageNumbers);

// Makes the printer named by the report's print options current, when one
// has that name (letter case aside).
void selectPrinter(PrintContext& context, const Report& report);

}  // namespace guias

#pragma once

#include <QString>

namespace guias {

// The printing messages, shown in a box captioned SErrorCaption.
inline const QString errorCaption = QStringLiteral("Error");
inline const QString invalidPrinterText = QStringLiteral("Printer selected is not valid");
inline const QString noPrintersText = QStringLiteral("No printers installed on your system");
// A job the print service did not take: the printer's name, then the service's reason.
inline const QString jobStalledText = QStringLiteral("Job %1 on \"%2\" is queued but not printing: %3");
inline const QString jobRefusedText = QStringLiteral("The printer \"%1\" did not take the job: %2");

// The document name of a job whose printer has no title.
inline const QString defaultDocumentName = QStringLiteral("Lumaro Document");
// The printer that takes the place of printers when none is installed.
inline const QString virtualPrinterName = QStringLiteral("Virtual");

}  // namespace guias

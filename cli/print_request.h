#pragma once

#include "errors/guias_error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class QCommandLineParser;

namespace guias {

// What guias-print was asked to do.
struct PrintRequest {
  QStringList itemCodes;
  int copies = 1;
  QString printer;    // empty: the default printer
  QString pdfFile;    // set: write a PDF instead of printing
  QString pngPrefix;  // set: write one PNG per page instead of printing
  QByteArray outputName;  // the --pdf file or --png prefix as the bytes given
  int dpi = 203;
  QString templateFile;  // set: this label layout instead of the settings' Label/Template
  std::optional<QList<QPair<QString, QString>>> values;  // one row instead of the database
  bool listPrinters = false;
  bool quiet = false;       // no line per job sent
  bool jobPerCode = false;  // one job for each code instead of one for all
  bool grey = false;        // PNG pages in 8-bit grey instead of 1 bit
};

// A command line that does not make sense; what() says why, in UTF-8.
class UsageError : public GuiasError {
 public:
  using GuiasError::GuiasError;
  const char* kind() const noexcept override { return "EUsageError"; }
};

// Declares the options on Parser, parses Arguments (the program name first)
// and checks them. Throws UsageError.
PrintRequest parsePrintRequest(QCommandLineParser& parser, const QStringList& arguments);

// The bytes of Value as the command line Argv gave them: the last argument,
// or the part of one after "--pdf=" or "--png=", that reads as Value. A file
// name that is no valid text in the locale's encoding reads as U+FFFD where
// its bytes are not; the name written is the one given. Value encoded, when
// no argument reads as it.
QByteArray argumentBytes(const QString& value, int argc, const char* const* argv);

}  // namespace guias

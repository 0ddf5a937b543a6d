#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class QCommandLineParser;

// What guias-print was asked to do.
struct TPrintRequest {
  QStringList ItemCodes;
  int Copies = 1;
  QString Printer;    // empty: the default printer
  QString PdfFile;    // set: write a PDF instead of printing
  QString PngPrefix;  // set: write one PNG per page instead of printing
  int Dpi = 203;
  std::optional<QList<QPair<QString, QString>>> Values;  // one row instead of the database
  bool ListPrinters = false;
};

// A command line that does not make sense; what() says why, in UTF-8.
class EUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Declares the options on Parser, parses Arguments (the program name first)
// and checks them. Throws EUsageError.
TPrintRequest ParsePrintRequest(QCommandLineParser& Parser, const QStringList& Arguments);

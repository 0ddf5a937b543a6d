/*
 * Turns the command line into a PrintRequest, throwing UsageError for any value or pairing of
 * options that printing could not honour. The options are built once at file scope and added to
 * the parser on each parse. parsePrintRequest checks them in a fixed order, so the first bad
 * option or pairing is the one named. argumentBytes recovers the bytes of an output name as typed.
 */
#include "cli/print_request.h"

#include "erp/connection_settings.h"

#include <QCommandLineParser>
#include <QFile>
#include <cstring>

namespace guias {

namespace {

const QCommandLineOption copiesOption({"c", "copies"}, "Copies of each label (default 1).", "N", "1");
const QCommandLineOption printerOption({"p", "printer"}, "Print on NAME instead of the default printer.", "NAME");
const QCommandLineOption pdfOption("pdf", "Write the labels to a PDF of label-sized pages instead of printing.",
                                   "FILE");
const QCommandLineOption templateOption(
    "template", "Print the label layout of this gLabels 3 document instead of the settings' Label/Template.", "FILE");
const QCommandLineOption pngOption("png",
                                   "Write one black-and-white PNG per label page, PREFIX-1.png, PREFIX-2.png, ...",
                                   "PREFIX");
const QCommandLineOption dpiOption("dpi", "Resolution of the PNG pages (default 203).", "D", "203");
const QCommandLineOption valuesOption(
    "values",
    "Print one row given here instead of reading the database: ItemCode=...;ItemName=...;CodeBars=... "
    "(a value holding ';' goes in braces: {a;b}, '}' doubled).",
    "ROW");
const QCommandLineOption jobPerCodeOption("job-per-code", "Print each code's labels as a job of its own.");
const QCommandLineOption greyOption("grey", "Write the PNG pages in 8-bit grey instead of black and white.");
const QCommandLineOption quietOption({"q", "quiet"}, "Say nothing of the jobs sent, only of what failed.");
const QCommandLineOption helpOption({"h", "help"}, "Displays help on commandline options.");
const QCommandLineOption listOption("list-printers", "List the printers; the default one is marked with '*'.");

// Never returns, so each check below ends the parse at its first message.
[[noreturn]] void refuse(const QString& message) { throw UsageError(message.toStdString()); }

// toInt fails on empty or non-numeric text. The message uses the option's last name, so a bad
// copies value reads "--copies must be a whole number from 1 to 1000000, not 'x'".
int wholeNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int min, int max) {
  bool ok = false;
  const QString text = parser.value(option);
  const int value = text.toInt(&ok);
  if (!ok || value < min || value > max)
    refuse(QStringLiteral("--%1 must be a whole number from %2 to %3, not '%4'")
               .arg(option.names().last())
               .arg(min)
               .arg(max)
               .arg(text));
  return value;
}

}  // namespace

PrintRequest parsePrintRequest(QCommandLineParser& parser, const QStringList& arguments) {
  parser.setApplicationDescription(
      QStringLiteral("Prints item labels without the window, or writes them to PDF or PNG."));
  // Qt's own help option would also offer --help-all, whose Qt options (window
  // geometry, title, session) mean nothing to a program without a window.
  parser.addOption(helpOption);
  parser.addVersionOption();
  parser.addOptions({copiesOption, printerOption, pdfOption, pngOption, dpiOption, valuesOption, templateOption,
                     listOption, quietOption, jobPerCodeOption, greyOption});
  parser.addPositionalArgument(QStringLiteral("ITEMCODE"), QStringLiteral("Item codes whose labels to print."),
                               QStringLiteral("ITEMCODE..."));
  if (!parser.parse(arguments)) refuse(parser.errorText());

  PrintRequest request;
  // Help and version skip every check below, so "--help --pdf=" is not refused; main only reads
  // the parser's flags in that case.
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) return request;
  request.itemCodes = parser.positionalArguments();
  request.listPrinters = parser.isSet(listOption);
  request.quiet = parser.isSet(quietOption);
  request.jobPerCode = parser.isSet(jobPerCodeOption);
  request.grey = parser.isSet(greyOption);
  // Copies and dpi have defaults ("1", "203"), so these range checks run even when the options are
  // not given.
  request.copies = wholeNumber(parser, copiesOption, 1, 1000000);
  request.dpi = wholeNumber(parser, dpiOption, 50, 2400);
  request.printer = parser.value(printerOption);
  request.templateFile = parser.value(templateOption);
  // Only an explicit empty value such as --template= is refused. Without the option, templateFile
  // stays empty and the label comes from the settings or the built-in one.
  if (parser.isSet(templateOption) && request.templateFile.isEmpty()) refuse(QStringLiteral("--template needs a file"));
  request.pdfFile = parser.value(pdfOption);
  request.pngPrefix = parser.value(pngOption);
  if (parser.isSet(pdfOption) && request.pdfFile.isEmpty()) refuse(QStringLiteral("--pdf needs a file name"));
  if (parser.isSet(pngOption) && request.pngPrefix.isEmpty()) refuse(QStringLiteral("--png needs a prefix"));
  if (!request.pdfFile.isEmpty() && !request.pngPrefix.isEmpty())
    refuse(QStringLiteral("--pdf and --png exclude each other"));
  // This tests isSet, not the value, so --dpi=203 without --png is refused even though it equals
  // the default.
  if (parser.isSet(dpiOption) && request.pngPrefix.isEmpty()) refuse(QStringLiteral("--dpi goes with --png"));
  if (request.grey && request.pngPrefix.isEmpty()) refuse(QStringLiteral("--grey goes with --png"));
  if (!request.printer.isEmpty() && (!request.pdfFile.isEmpty() || !request.pngPrefix.isEmpty()))
    refuse(QStringLiteral("--printer does not go with --pdf or --png"));
  if (parser.isSet(valuesOption)) {
    // A null or empty result from parseOdbcPairs is refused with the expected form.
    request.values = parseOdbcPairs(parser.value(valuesOption));
    if (!request.values || request.values->isEmpty())
      refuse(QStringLiteral("--values must read ItemCode=...;ItemName=...;CodeBars=..."));
  }
  // Listing printers needs no code, and a --values row stands in for the codes.
  if (!request.listPrinters && request.itemCodes.isEmpty() && !request.values)
    refuse(QStringLiteral("name at least one item code"));
  return request;
}

// Strips a --pdf= or --png= prefix from each argument and keeps the last one whose local 8-bit
// decoding equals Value. A file name that does not survive decoding thus keeps its bytes as typed.
// Without a match, the result is QFile::encodeName of Value.
QByteArray argumentBytes(const QString& value, int argc, const char* const* argv) {
  QByteArray found = QFile::encodeName(value);
  for (int i = 1; i < argc; ++i) {
    QByteArray argument(argv[i]);
    for (const char* option : {"--pdf=", "--png="})
      if (argument.startsWith(option)) argument.remove(0, qsizetype(std::strlen(option)));
    if (QString::fromLocal8Bit(argument) == value) found = argument;
  }
  return found;
}

}  // namespace guias

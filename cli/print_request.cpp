#include "cli/print_request.h"

#include "erp/connection_settings.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption CopiesOption({"c", "copies"}, "Copies of each label (default 1).", "N", "1");
const QCommandLineOption PrinterOption({"p", "printer"}, "Print on NAME instead of the default printer.", "NAME");
const QCommandLineOption PdfOption("pdf", "Write the labels to a PDF of 100 x 50 mm pages instead of printing.", "FILE");
const QCommandLineOption PngOption("png", "Write one PNG per label page, PREFIX-1.png, PREFIX-2.png, ...", "PREFIX");
const QCommandLineOption DpiOption("dpi", "Resolution of the PNG pages (default 203).", "D", "203");
const QCommandLineOption ValuesOption(
    "values", "Print one row given here instead of reading the database: ItemCode=...;ItemName=...;CodeBars=... "
              "(a value holding ';' goes in braces: {a;b}, '}' doubled).", "ROW");
const QCommandLineOption ListOption("list-printers", "List the printers; the default one is marked with '*'.");

[[noreturn]] void Refuse(const QString& Message) { throw EUsageError(Message.toStdString()); }

int WholeNumber(const QCommandLineParser& Parser, const QCommandLineOption& Option, int Min, int Max) {
  bool Ok = false;
  const QString Text = Parser.value(Option);
  const int Value = Text.toInt(&Ok);
  if (!Ok || Value < Min || Value > Max)
    Refuse(QStringLiteral("--%1 must be a whole number from %2 to %3, not '%4'")
               .arg(Option.names().last()).arg(Min).arg(Max).arg(Text));
  return Value;
}

}  // namespace

TPrintRequest ParsePrintRequest(QCommandLineParser& Parser, const QStringList& Arguments) {
  Parser.setApplicationDescription(QStringLiteral("Prints item labels without the window, or writes them to PDF or PNG."));
  Parser.addHelpOption();
  Parser.addOptions({CopiesOption, PrinterOption, PdfOption, PngOption, DpiOption, ValuesOption, ListOption});
  Parser.addPositionalArgument(QStringLiteral("ITEMCODE"), QStringLiteral("Item codes whose labels to print."),
                               QStringLiteral("ITEMCODE..."));
  if (!Parser.parse(Arguments)) Refuse(Parser.errorText());

  TPrintRequest Request;
  if (Parser.isSet(QStringLiteral("help"))) return Request;
  Request.ItemCodes = Parser.positionalArguments();
  Request.ListPrinters = Parser.isSet(ListOption);
  Request.Copies = WholeNumber(Parser, CopiesOption, 1, 1000000);
  Request.Dpi = WholeNumber(Parser, DpiOption, 50, 2400);
  Request.Printer = Parser.value(PrinterOption);
  Request.PdfFile = Parser.value(PdfOption);
  Request.PngPrefix = Parser.value(PngOption);
  if (Parser.isSet(PdfOption) && Request.PdfFile.isEmpty()) Refuse(QStringLiteral("--pdf needs a file name"));
  if (Parser.isSet(PngOption) && Request.PngPrefix.isEmpty()) Refuse(QStringLiteral("--png needs a prefix"));
  if (!Request.PdfFile.isEmpty() && !Request.PngPrefix.isEmpty()) Refuse(QStringLiteral("--pdf and --png exclude each other"));
  if (Parser.isSet(DpiOption) && Request.PngPrefix.isEmpty()) Refuse(QStringLiteral("--dpi goes with --png"));
  if (!Request.Printer.isEmpty() && (!Request.PdfFile.isEmpty() || !Request.PngPrefix.isEmpty()))
    Refuse(QStringLiteral("--printer does not go with --pdf or --png"));
  if (Parser.isSet(ValuesOption)) {
    Request.Values = ParseOdbcPairs(Parser.value(ValuesOption));
    if (!Request.Values || Request.Values->isEmpty())
      Refuse(QStringLiteral("--values must read ItemCode=...;ItemName=...;CodeBars=..."));
  }
  if (!Request.ListPrinters && Request.ItemCodes.isEmpty() && !Request.Values)
    Refuse(QStringLiteral("name at least one item code"));
  return Request;
}

#include "cli/batch_print.h"

#include "app/error_box.h"
#include "cli/values_row_source.h"
#include "erp/connection.h"
#include "erp/item_query.h"
#include "labels/fill/db_dataset.h"
#include "labels/fill/engine.h"
#include "labels/print/print.h"
#include "labels/print/printers.h"
#include "labels/template/label_template.h"
#include "platform/qt/qt_file_print_service.h"
#include "platform/qt/qt_print_service.h"

#include <memory>

namespace {

// The print service the request asks for: files, or the system's printers.
std::unique_ptr<TPrintService> ServiceFor(const TPrintRequest& Request) {
  if (!Request.PdfFile.isEmpty())
    return std::make_unique<TQtFilePrintService>(TQtFilePrintService::TKind::fkPdf, Request.PdfFile, 600);
  if (!Request.PngPrefix.isEmpty())
    return std::make_unique<TQtFilePrintService>(TQtFilePrintService::TKind::fkPng, Request.PngPrefix, Request.Dpi);
  return std::make_unique<TQtPrintService>();
}

// Installs a print service for the lifetime of this object.
class TServiceScope {
public:
  explicit TServiceScope(std::unique_ptr<TPrintService> Service) : FService(std::move(Service)) {
    FPrevious = SetPrintService(FService.get());
    frxResetPrinters();
  }
  ~TServiceScope() {
    frxResetPrinters();
    SetPrintService(FPrevious);
  }
  TPrintService& Service() { return *FService; }

private:
  std::unique_ptr<TPrintService> FService;
  TPrintService* FPrevious;
};

}  // namespace

TBatchPrint::TBatchPrint(const TPrintRequest& Request, QTextStream& Out, QTextStream& Err)
    : FRequest(Request), FOut(Out), FErr(Err) {}

void TBatchPrint::Report(const QString& Text) { FErr << Text << Qt::endl; }

TExitCode TBatchPrint::Run() {
  if (FRequest.ListPrinters) return ListPrinters();
  return FRequest.Values ? PrintFromValues() : PrintFromDatabase();
}

TExitCode TBatchPrint::ListPrinters() {
  TQtPrintService Service;
  const QString Default = Service.DefaultPrinterName();
  for (const QString& Name : Service.PrinterNames())
    FOut << (Name == Default ? "* " : "  ") << Name << Qt::endl;
  return ecDone;
}

TExitCode TBatchPrint::PrintFromDatabase() {
  std::unique_ptr<TConnection> Connection;
  try {
    Connection = std::make_unique<TConnection>(TConnectionSettings::Load(TConnectionSettings::DefaultPath()));
  } catch (...) {
    Report(ErrorBoxText(std::current_exception()));
    return ecNoData;
  }
  TItemQuery Query(*Connection, Connection->Settings().Statement);
  // As at the window's start: the connection's error, then the query's own attempt.
  for (const auto& Step : {std::function<void()>([&] { Connection->Open(); }), std::function<void()>([&] { Query.Open(); })}) {
    try {
      Step();
    } catch (...) {
      Report(ErrorBoxText(std::current_exception()));
    }
  }
  if (!Query.Active()) return ecNoData;
  return PrintCodes(Query, &Query);
}

TExitCode TBatchPrint::PrintFromValues() {
  TValuesRowSource Row(*FRequest.Values);
  const int CodeColumn = Row.FindField(QStringLiteral("ItemCode"));
  const QString Code = CodeColumn < 0 ? QString() : Row.FieldValue(CodeColumn).toString();
  for (const QString& Wanted : FRequest.ItemCodes)
    if (Wanted != Code) {
      Report(QStringLiteral("No item with the code '%1'").arg(Wanted));
      return ecNoData;
    }
  return PrintCodes(Row, nullptr);
}

TExitCode TBatchPrint::PrintCodes(TRowSource& Rows, TItemQuery* Query) {
  if (Query) {
    bool AllFound = true;
    for (const QString& Code : FRequest.ItemCodes) {
      Query->RestrictToItemCode(Code);
      if (Query->RecordCount() == 0) {
        Report(QStringLiteral("No item with the code '%1'").arg(Code));
        AllFound = false;
      }
    }
    Query->ClearRestriction();
    if (!AllFound) return ecNoData;
  }

  TServiceScope Scope(ServiceFor(FRequest));
  if (!FRequest.Printer.isEmpty() && frxPrinters().IndexOf(FRequest.Printer) < 0) {
    Report(QStringLiteral("No printer named '%1'; guias-print --list-printers lists them").arg(FRequest.Printer));
    return ecBadArgument;
  }

  std::unique_ptr<TfrxReport> Label = CreateLabelReport();
  InstallEngine(*Label);
  TfrxDBDataset DataSet;
  NameAsLabelDataSet(DataSet);
  DataSet.DataSet = &Rows;
  Label->BindDatasets();
  Label->PrintOptions.Copies = FRequest.Copies;
  Label->PrintOptions.ShowDialog = false;
  if (!FRequest.Printer.isEmpty()) Label->PrintOptions.Printer = FRequest.Printer;

  TExitCode Result = PrintJobs(*Label, Query);
  if (auto* Files = dynamic_cast<TQtFilePrintService*>(&Scope.Service())) {
    try {
      Files->Finish();
    } catch (...) {
      Report(ErrorBoxText(std::current_exception()));
      Result = ecPrintFailed;
    }
  }
  return Result;
}

TExitCode TBatchPrint::PrintJobs(TfrxReport& Label, TItemQuery* Query) {
  const QStringList Codes = Query ? FRequest.ItemCodes : QStringList{QString()};
  for (const QString& Code : Codes) {
    try {
      if (Query) Query->RestrictToItemCode(Code);
      Label.PrepareReport(true);
      const bool Printed = Print(Label);
      if (Query) Query->ClearRestriction();
      if (!Printed) return ecPrintFailed;
    } catch (...) {
      if (Query) Query->ClearRestriction();
      Report(ErrorBoxText(std::current_exception()));
      return ecPrintFailed;
    }
  }
  return ecDone;
}

#include "tests/labels/print/label_print_fixture.h"

#include "labels/fill/engine.h"
#include "labels/print/printers.h"
#include "labels/template/label_template.h"
#include "tests/support/private_cups.h"

#include <algorithm>

TLabelReport::TLabelReport(const TRows& Rows)
    : Db(Rows),
      Connection(TConnectionSettings::SQLiteFile(Db.Path())),
      QueryGuias(Connection, QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY rowid")),
      EnlaceSAP(&QueryGuias) {
  QueryGuias.Open();
  NameAsLabelDataSet(frxDBDataset1);
  frxDBDataset1.DataSource = &EnlaceSAP;
  Report = CreateLabelReport();
  InstallEngine(*Report);
}

TPrintPlatform::TPrintPlatform(TPrintService& Service)
    : FService(SetPrintService(&Service)),
      FMessageBox(SetMessageBox(&Messages)),
      FProgress(SetProgressWindows(&Progress)),
      FPump(SetEventPump(&Pump)) {
  frxResetPrinters();
}

TPrintPlatform::~TPrintPlatform() {
  frxResetPrinters();
  SetEventPump(FPump);
  SetProgressWindows(FProgress);
  SetMessageBox(FMessageBox);
  SetPrintService(FService);
}

TPrivateCups& LabelQueues() {
  static TPrivateCups& Cups = [] () -> TPrivateCups& {
    TPrivateCups& Shared = SharedPrivateCups();
    Shared.AddQueue(QStringLiteral("Raw"));
    Shared.AddQueue(QStringLiteral("Zebra"), QStringLiteral("drv:///sample.drv/zebra.ppd"));
    Shared.SetDefault(QStringLiteral("Zebra"));
    return Shared;
  }();
  return Cups;
}

std::vector<QByteArray> NewJobs(const QString& Queue, size_t Before, size_t Count) {
  const std::vector<QByteArray> All = LabelQueues().WaitForJobs(Queue, Before + Count);
  return std::vector<QByteArray>(All.begin() + static_cast<std::ptrdiff_t>(std::min(Before, All.size())), All.end());
}

QStringList TextsOn(const TRecordingPrintService::TPage& Page) {
  QStringList Texts;
  for (const TRecordingCanvas::TText& Text : Page.Canvas->Texts()) Texts << Text.Text;
  return Texts;
}

#include "tests/labels/print/label_print_fixture.h"

#include "labels/fill/engine.h"
#include "labels/print/printers.h"
#include "labels/template/label_template.h"
#include "tests/support/private_cups.h"

#include <algorithm>

namespace guias {

LabelReport::LabelReport(const Rows& rows)
    : db(rows),
      connection(ConnectionSettings::sqLiteFile(db.path())),
      itemQuery(connection, QStringLiteral("SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY rowid")),
      itemSource(&itemQuery) {
  itemQuery.open();
  nameAsLabelDataSet(labelDataset);
  labelDataset.dataSource = &itemSource;
  report = createLabelReport();
  installEngine(*report);
}

PrintPlatform::PrintPlatform(PrintService& service)
    : m_service(setPrintService(&service)),
      m_messageBox(setMessageBox(&messages)),
      m_progress(setProgressWindows(&progress)),
      m_pump(setEventPump(&pump)) {
  frxResetPrinters();
}

PrintPlatform::~PrintPlatform() {
  frxResetPrinters();
  setEventPump(m_pump);
  setProgressWindows(m_progress);
  setMessageBox(m_messageBox);
  setPrintService(m_service);
}

PrivateCups& labelQueues() {
  static PrivateCups& cups = []() -> PrivateCups& {
    PrivateCups& shared = sharedPrivateCups();
    shared.addQueue(QStringLiteral("Raw"));
    shared.addQueue(QStringLiteral("Zebra"), QStringLiteral("drv:///sample.drv/zebra.ppd"));
    shared.setDefault(QStringLiteral("Zebra"));
    return shared;
  }();
  return cups;
}

std::vector<QByteArray> newJobs(const QString& queue, size_t before, size_t count) {
  const std::vector<QByteArray> all = labelQueues().waitForJobs(queue, before + count);
  return std::vector<QByteArray>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
}

QStringList textsOn(const RecordingPrintService::Page& page) {
  QStringList texts;
  for (const RecordingCanvas::Text& text : page.canvas->texts()) texts << text.text;
  return texts;
}

}  // namespace guias

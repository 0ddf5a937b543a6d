#pragma once

#include "erp/connection.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_data_set.h"
#include "labels/template/report.h"
#include "platform/event_pump.h"
#include "platform/message_box_service.h"
#include "tests/support/recording_print_service.h"
#include "tests/support/recording_progress_window.h"
#include "tests/support/sqlite_fixture.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace guias {

// Records the engine's message boxes instead of showing them.
class ShownMessages final : public MessageBoxService {
 public:
  void show(const QString& caption, const QString& text, MessageIcon) override { texts << caption + ": " + text; }
  QStringList texts;
};

// Counts the print loop's pauses for window messages and lets the test act at one of them.
class ScriptedPump final : public EventPump {
 public:
  void processMessages() override {
    ++calls;
    if (onCall) onCall(calls);
  }
  int calls = 0;
  std::function<void(int call)> onCall;
};

// The built-in label filled by the real fill from a temporary company database,
// as the window holds it.
class LabelReport {
 public:
  using Rows = std::vector<SqliteFixture::Row>;
  explicit LabelReport(const Rows& rows);
  // Fills the label from the rows; false when the fill reported errors.
  bool prepare() { return report->prepareReport(); }

  SqliteFixture db;
  Connection connection;
  ItemQuery itemQuery;
  DataSource itemSource;
  DbDataSet labelDataset;
  std::unique_ptr<Report> report;
};

// The platform as a test of printing sees it: the given print service (the
// process-wide printer list rebuilt over it), recorded message boxes and
// progress windows, and a scripted event pump. Everything goes back on destruction.
class PrintPlatform {
 public:
  explicit PrintPlatform(PrintService& service);
  ~PrintPlatform();

  ShownMessages messages;
  RecordingProgressWindows progress;
  ScriptedPump pump;

 private:
  PrintService* m_service;
  MessageBoxService* m_messageBox;
  ProgressWindows* m_progress;
  EventPump* m_pump;
};

class PrivateCups;
// The private scheduler of this test program with its two queues: "Raw", which
// passes our PDF on as it is, and "Zebra", on CUPS's sample ZPL label driver
// and the default destination.
PrivateCups& labelQueues();
// The jobs Queue's device received after the first Before, waiting for Count of them.
std::vector<QByteArray> newJobs(const QString& queue, size_t before, size_t count = 1);

// The texts the page drawing wrote on a recorded page, in order.
QStringList textsOn(const RecordingPrintService::Page& page);

}  // namespace guias

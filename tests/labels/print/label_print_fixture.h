#pragma once

#include "erp/connection.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_dataset.h"
#include "labels/template/report.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "tests/support/recording_print_service.h"
#include "tests/support/recording_progress_window.h"
#include "tests/support/sqlite_fixture.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Records the engine's message boxes instead of showing them.
class TShownMessages final : public TMessageBox {
public:
  void Show(const QString& Caption, const QString& Text, TMsgIcon) override { Texts << Caption + ": " + Text; }
  QStringList Texts;
};

// Counts the print loop's pauses for window messages and lets the test act at one of them.
class TScriptedPump final : public TEventPump {
public:
  void ProcessMessages() override {
    ++Calls;
    if (OnCall) OnCall(Calls);
  }
  int Calls = 0;
  std::function<void(int Call)> OnCall;
};

// The built-in label filled by the real fill from a temporary company database,
// as the window holds it.
class TLabelReport {
public:
  using TRows = std::vector<TSqliteFixture::TRow>;
  explicit TLabelReport(const TRows& Rows);
  // Fills the label from the rows; false when the fill reported errors.
  bool Prepare() { return Report->PrepareReport(); }

  TSqliteFixture Db;
  TConnection Connection;
  TItemQuery QueryGuias;
  TDataSource EnlaceSAP;
  TfrxDBDataset frxDBDataset1;
  std::unique_ptr<TfrxReport> Report;
};

// The platform as a test of printing sees it: the given print service (the
// process-wide printer list rebuilt over it), recorded message boxes and
// progress windows, and a scripted event pump. Everything goes back on destruction.
class TPrintPlatform {
public:
  explicit TPrintPlatform(TPrintService& Service);
  ~TPrintPlatform();

  TShownMessages Messages;
  TRecordingProgressWindows Progress;
  TScriptedPump Pump;

private:
  TPrintService* FService;
  TMessageBox* FMessageBox;
  TProgressWindows* FProgress;
  TEventPump* FPump;
};

class TPrivateCups;
// The private scheduler of this test program with its two queues: "Raw", which
// passes our PDF on as it is, and "Zebra", on CUPS's sample ZPL label driver
// and the default destination.
TPrivateCups& LabelQueues();
// The jobs Queue's device received after the first Before, waiting for Count of them.
std::vector<QByteArray> NewJobs(const QString& Queue, size_t Before, size_t Count = 1);

// The texts the page drawing wrote on a recorded page, in order.
QStringList TextsOn(const TRecordingPrintService::TPage& Page);

#pragma once

#include "erp/connection.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_dataset.h"
#include "labels/fill/engine.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "platform/message_box.h"
#include "tests/support/sqlite_fixture.h"

#include <QStringList>
#include <vector>

// Records what the engine shows instead of showing it.
class TShownMessages final : public TMessageBox {
public:
  TShownMessages() : FPrevious(SetMessageBox(this)) {}
  ~TShownMessages() override { SetMessageBox(FPrevious); }
  void Show(const QString& Caption, const QString& Text, TMsgIcon Icon) override {
    Captions << Caption;
    Texts << Text;
    Icons.push_back(Icon);
  }
  QStringList Captions;
  QStringList Texts;
  std::vector<TMsgIcon> Icons;

private:
  TMessageBox* FPrevious;
};

// What a test reads of one prepared page.
struct TLabelPage {
  int Bands = 0;
  double BandTop = -1;
  QString BarCode;
  QStringList Description;
  QStringList ItemCode;
  QStringList Caption;
};

// The label as the window holds it: a temporary SQLite company database, the
// item dataset over it, the data link, the report dataset and frxReport1 with
// its engine. Message boxes are recorded.
class TLabelFill {
public:
  using TRows = std::vector<TSqliteFixture::TRow>;
  explicit TLabelFill(const TRows& Rows, bool OpenItems = true);

  bool Prepare(bool ClearLastReport = true) { return Report->PrepareReport(ClearLastReport); }
  std::vector<TLabelPage> Pages();
  TLabelPage Page(int Index);

  template <class T>
  T& Object(const char* Name) {
    return *dynamic_cast<T*>(Report->FindObject(QString::fromLatin1(Name)));
  }
  TfrxBarCodeView& BarCode2() { return Object<TfrxBarCodeView>("BarCode2"); }
  TfrxMemoView& Description() { return Object<TfrxMemoView>("frxDBDataset1DESCRIPCIO"); }
  TfrxMemoView& Memo2() { return Object<TfrxMemoView>("Memo2"); }
  TfrxMemoView& Memo3() { return Object<TfrxMemoView>("Memo3"); }

  TSqliteFixture Db;
  TConnection Connection;
  TItemQuery QueryGuias;
  TDataSource EnlaceSAP;
  TfrxDBDataset frxDBDataset1;
  std::unique_ptr<TfrxReport> Report;
  TfrxEngine* Engine;
  TShownMessages Shown;
};

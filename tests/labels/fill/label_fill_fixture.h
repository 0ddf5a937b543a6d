#pragma once

#include "erp/connection.h"
#include "erp/data_source.h"
#include "erp/item_query.h"
#include "labels/fill/db_data_set.h"
#include "labels/fill/engine.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "platform/message_box_service.h"
#include "tests/support/sqlite_fixture.h"

#include <QStringList>
#include <vector>

namespace guias {

// Records what the engine shows instead of showing it.
class ShownMessages final : public MessageBoxService {
 public:
  ShownMessages() : m_previous(setMessageBox(this)) {}
  ~ShownMessages() override { setMessageBox(m_previous); }
  void show(const QString& caption, const QString& text, MessageIcon icon) override {
    captions << caption;
    texts << text;
    icons.push_back(icon);
  }
  QStringList captions;
  QStringList texts;
  std::vector<MessageIcon> icons;

 private:
  MessageBoxService* m_previous;
};

// What a test reads of one prepared page.
struct LabelPage {
  int bands = 0;
  double bandTop = -1;
  QString barCode;
  QStringList description;
  QStringList itemCode;
  QStringList caption;
};

// The label as the window holds it: a temporary SQLite company database, the
// item dataset over it, the data link, the report dataset and labelReport with
// its engine. Message boxes are recorded.
class LabelFill {
 public:
  using Rows = std::vector<SqliteFixture::Row>;
  explicit LabelFill(const Rows& rows, bool openItems = true);

  bool prepare(bool clearLastReport = true) { return report->prepareReport(clearLastReport); }
  std::vector<LabelPage> pages();
  LabelPage page(int index);

  template <class T>
  T& object(const char* name) {
    return *dynamic_cast<T*>(report->findObject(QString::fromLatin1(name)));
  }
  BarcodeView& barCode2() { return object<BarcodeView>("BarCode2"); }
  MemoView& description() { return object<MemoView>("frxDBDataset1DESCRIPCIO"); }
  MemoView& memo2() { return object<MemoView>("Memo2"); }
  MemoView& memo3() { return object<MemoView>("Memo3"); }

  SqliteFixture db;
  Connection connection;
  ItemQuery itemQuery;
  DataSource itemSource;
  DbDataSet labelDataset;
  std::unique_ptr<Report> report;
  Engine* engine;
  ShownMessages shown;
};

}  // namespace guias

#pragma once

#include "labels/template/barcode_view.h"
#include "labels/template/memo_view.h"
#include "tests/support/recording_message_box.h"
#include "tests/support/sqlite_label.h"

#include <QStringList>
#include <vector>

namespace guias {

// What a test reads of one prepared page.
struct LabelPage {
  int bands = 0;
  double bandTop = -1;
  QString barCode;
  QStringList description;
  QStringList itemCode;
  QStringList caption;
};

// The label as the window holds it, over a temporary SQLite company database,
// with what a fill test reads of it. The errors of a fill go to Shown as the
// window shows them.
class LabelFill : public SqliteLabel {
 public:
  explicit LabelFill(const Rows& rows, Items items = Items::Open) : SqliteLabel(rows, items) {}

  bool prepare(bool clearLastReport = true) {
    if (SqliteLabel::prepare(clearLastReport)) return true;
    if (!report->errors().isEmpty()) shown.show(fillErrorCaption, fillErrorText(*report), MessageIcon::Error);
    return false;
  }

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

  RecordingMessageBox shown;
};

}  // namespace guias

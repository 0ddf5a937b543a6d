#pragma once

#include "labels/render/render_context.h"
#include "labels/render/text_drawer.h"
#include "labels/template/preview_pages.h"
#include "labels/template/report.h"
#include "labels/template/variables.h"

#include <QStringList>

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace guias {

class BarcodeView;
class Canvas;
class MemoView;

// One item as the label shows it.
struct LabelItem {
  QString code;
  QString name;
  QString bars;
};

// Prepared pages of the built-in label, one per item, as a fill leaves them:
// the band at the top of the page, the memos holding the item's texts and the
// barcode its value, encoded as the fill encodes it.
class LabelPages {
 public:
  // Setup may change the template page before the pages are made.
  explicit LabelPages(const std::vector<LabelItem>& items, const std::function<void(ReportPage&)>& setup = {});

  PreviewPages& pages() { return m_pages; }
  // Draws page Index through Mapping with a text drawer and variables of the
  // label's own; answers drawPage's problems.
  QStringList draw(int index, Canvas& canvas, const DeviceMapping& mapping = {});
  Variables& variables() { return m_variables; }
  ReportPage& templatePage() const;
  // The objects of a drawn copy of a page.
  static BarcodeView& barCode(ReportPage& page);
  static MemoView& memo(ReportPage& page, const char* name);

 private:
  std::unique_ptr<Report> m_report;
  PreviewPages m_pages;
  TextDrawer m_textDrawer;
  Variables m_variables;
};

}  // namespace guias

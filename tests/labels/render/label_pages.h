#pragma once

#include "labels/template/preview_pages.h"
#include "labels/template/report.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TfrxBarCodeView;
class TfrxMemoView;

// One item as the label shows it.
struct TLabelItem {
  QString Code;
  QString Name;
  QString Bars;
};

// Prepared pages of the built-in label, one per item, as a fill leaves them:
// the band at the top of the page, the memos holding the item's texts and the
// barcode its value.
class TLabelPages {
public:
  // Setup may change the template page before the pages are made.
  explicit TLabelPages(const std::vector<TLabelItem>& Items,
                       const std::function<void(TfrxReportPage&)>& Setup = {});

  TfrxPreviewPages& Pages() { return FPages; }
  TfrxReportPage& TemplatePage() const;
  // The objects of a drawn copy of a page.
  static TfrxBarCodeView& BarCode(TfrxReportPage& Page);
  static TfrxMemoView& Memo(TfrxReportPage& Page, const char* Name);

private:
  std::unique_ptr<TfrxReport> FReport;
  TfrxPreviewPages FPages;
};

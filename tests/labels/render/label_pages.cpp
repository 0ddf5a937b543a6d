#include "tests/labels/render/label_pages.h"

#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"

namespace {

template <typename T>
T& Find(const TfrxComponent& Root, const char* Name) {
  auto* Object = dynamic_cast<T*>(Root.FindObject(QString::fromLatin1(Name)));
  if (!Object) throw std::logic_error(std::string("no object ") + Name);
  return *Object;
}

}  // namespace

TLabelPages::TLabelPages(const std::vector<TLabelItem>& Items,
                         const std::function<void(TfrxReportPage&)>& Setup)
    : FReport(CreateLabelReport()) {
  TfrxReportPage& Page = TemplatePage();
  if (Setup) Setup(Page);
  auto& Band = Find<TfrxComponent>(Page, LabelNames::Band);
  FPages.AddSourcePage(Page);
  for (const TLabelItem& Item : Items) {
    Band.SetTop(0);
    Find<TfrxMemoView>(Page, LabelNames::Description).Memo = QStringList{Item.Name};
    Find<TfrxMemoView>(Page, LabelNames::ItemCode).Memo = QStringList{Item.Code};
    Find<TfrxBarCodeView>(Page, LabelNames::BarCode).Text = Item.Bars;
    FPages.AddPage(Page);
    FPages.AddObject(Band);
  }
}

TfrxReportPage& TLabelPages::TemplatePage() const { return *FReport->ReportPages().at(0); }

TfrxBarCodeView& TLabelPages::BarCode(TfrxReportPage& Page) { return Find<TfrxBarCodeView>(Page, LabelNames::BarCode); }

TfrxMemoView& TLabelPages::Memo(TfrxReportPage& Page, const char* Name) { return Find<TfrxMemoView>(Page, Name); }

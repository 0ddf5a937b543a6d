/*
 * Builds prepared label pages for the tests, one per item, from the first page of the report that
 * createLabelReport makes. The constructor lets an optional setup change that template page, then
 * writes each item's texts into its memos and barcode and adds the page and its band to the
 * preview store. The EncodedBarcodes object is alive while the band is added. draw hands the
 * stored pages to drawPage with the text drawer and variables this object owns.
 */
#include "tests/labels/render/label_pages.h"

#include "labels/fill/encoded_barcodes.h"
#include "labels/render/page_draw.h"
#include "labels/template/barcode_view.h"
#include "labels/template/label_template.h"
#include "labels/template/memo_view.h"
#include "labels/template/page.h"

namespace guias {

namespace {

// Looks an object up by name and checks its type; throws std::logic_error when it is missing or of
// another type.
template <typename T>
T& find(const Component& root, const char* name) {
  auto* object = dynamic_cast<T*>(root.findObject(QString::fromLatin1(name)));
  if (!object) throw std::logic_error(std::string("no object ") + name);
  return *object;
}

}  // namespace

LabelPages::LabelPages(const std::vector<LabelItem>& items, const std::function<void(ReportPage&)>& setup)
    : m_report(createLabelReport()) {
  ReportPage& page = templatePage();
  if (setup) setup(page);
  auto& band = find<Component>(page, LabelNames::band);
  m_pages.addSourcePage(page);
  for (const LabelItem& item : items) {
    // Each page takes the band at the top, whatever the previous item left in it.
    band.setTop(0);
    find<MemoView>(page, LabelNames::description).memo = QStringList{item.name};
    find<MemoView>(page, LabelNames::itemCode).memo = QStringList{item.code};
    find<BarcodeView>(page, LabelNames::barCode).text = item.bars;
    m_pages.addPage(page);
    // The last argument is true when the store's current page index is odd: 1, 3, and so on.
    const EncodedBarcodes encoded(band, page, m_pages.curPage() % 2 == 1);
    m_pages.addObject(band);
  }
}

QStringList LabelPages::draw(int index, Canvas& canvas, const DeviceMapping& mapping) {
  return drawPage(m_pages, index, canvas, mapping, {m_textDrawer, m_variables});
}

ReportPage& LabelPages::templatePage() const { return *m_report->reportPages().at(0); }

// Throws std::logic_error if the page holds no barcode of that name.
BarcodeView& LabelPages::barCode(ReportPage& page) { return find<BarcodeView>(page, LabelNames::barCode); }

MemoView& LabelPages::memo(ReportPage& page, const char* name) { return find<MemoView>(page, name); }

}  // namespace guias

/*
 * Reads back what a prepared label report previews. page(index) counts the bands on that preview
 * page, takes the first band's top, and collects the barcode text and the lines of the three memos
 * the tests look for by name; pages() does this for every preview page in order.
 */
#include "tests/labels/fill/label_fill_fixture.h"

#include "labels/template/band.h"

namespace guias {

LabelPage LabelFill::page(int index) {
  LabelPage result;
  const auto built = report->previewPages().getPage(index);
  result.bands = static_cast<int>(built->objects().size());
  // A page with no bands keeps bandTop at -1 and empty texts.
  if (result.bands == 0) return result;
  const Component* band = built->objects().front();
  result.bandTop = band->top();
  for (const Component* object : band->objects()) {
    if (auto* code = dynamic_cast<const BarcodeView*>(object)) result.barCode = code->text;
    auto* memo = dynamic_cast<const MemoView*>(object);
    if (!memo) continue;
    if (memo->name() == QLatin1String("frxDBDataset1DESCRIPCIO")) result.description = memo->memo;
    if (memo->name() == QLatin1String("Memo2")) result.itemCode = memo->memo;
    if (memo->name() == QLatin1String("Memo3")) result.caption = memo->memo;
  }
  return result;
}

std::vector<LabelPage> LabelFill::pages() {
  std::vector<LabelPage> result;
  for (int i = 0; i < report->previewPages().getCount(); ++i) result.push_back(page(i));
  return result;
}

}  // namespace guias

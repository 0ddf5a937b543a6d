/*
 * Keeps the visible barcode views under a placed object encoded for as long as an EncodedBarcodes
 * lives. The constructor saves each view's bounds and zoom before encoding it, and the destructor
 * restores them and drops the symbol.
 */
#include "labels/fill/encoded_barcodes.h"

#include "labels/barcode/barcode_encoding.h"
#include "labels/template/barcode_view.h"
#include "labels/template/page.h"

#include <utility>

namespace guias {

struct EncodedBarcodes::Saved {
  BarcodeView* view;
  double left;
  double top;
  double width;
  double height;
  double zoom;
};

namespace {

// Swaps a page's left and right margins for as long as it lives.
class SwappedMargins {
 public:
  // With swap false the page pointer stays null and both swaps do nothing; otherwise the second
  // swap in the destructor undoes the first.
  SwappedMargins(ReportPage& page, bool swap) : m_page(swap ? &page : nullptr) { this->swap(); }
  ~SwappedMargins() { swap(); }
  SwappedMargins(const SwappedMargins&) = delete;
  SwappedMargins& operator=(const SwappedMargins&) = delete;

 private:
  void swap() {
    if (m_page) std::swap(m_page->leftMargin, m_page->rightMargin);
  }
  ReportPage* m_page;
};

}  // namespace

EncodedBarcodes::EncodedBarcodes(Component& placed, ReportPage& page, bool mirrored) {
  // Margins are swapped only while encodeAll runs and are back before the constructor returns.
  const SwappedMargins margins(page, mirrored && page.mirrorMargins);
  encodeAll(placed);
}

EncodedBarcodes::~EncodedBarcodes() {
  for (const Saved& saved : m_saved) {
    saved.view->setBounds(saved.left, saved.top, saved.width, saved.height);
    saved.view->zoom = saved.zoom;
    saved.view->symbol.reset();
  }
}

void EncodedBarcodes::encodeAll(Component& object) {
  if (auto* view = dynamic_cast<BarcodeView*>(&object); view && view->visible()) {
    // Saved before encodeBarcodeView changes the view's size and zoom.
    m_saved.push_back({view, view->left(), view->top(), view->width(), view->height(), view->zoom});
    encodeBarcodeView(*view);
  }
  // Recurses into every child, including a barcode view's own children.
  for (Component* child : object.objects()) encodeAll(*child);
}

}  // namespace guias

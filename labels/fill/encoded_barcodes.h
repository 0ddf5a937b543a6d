#pragma once

#include <memory>
#include <vector>

namespace guias {

class BarcodeView;
class Component;
class ReportPage;

// The barcode objects among a placement's objects, encoded for the prepared
// page while the placement is added to it (labels/barcode/barcode_encoding.h):
// each takes its final size and records its symbol or its error. The objects
// belong to the report being filled, so their own size and zoom come back
// when this goes. Page is the page they are placed on; on a page that mirrors
// its margins, Mirrored says the prepared page is an even one (index 1, 3, …),
// whose left and right margins the drawing swaps.
class EncodedBarcodes {
 public:
  EncodedBarcodes(Component& placed, ReportPage& page, bool mirrored);
  ~EncodedBarcodes();
  EncodedBarcodes(const EncodedBarcodes&) = delete;
  EncodedBarcodes& operator=(const EncodedBarcodes&) = delete;

 private:
  struct Saved;
  void encodeAll(Component& object);

  std::vector<Saved> m_saved;
};

}  // namespace guias

#include "labels/template/picture_view.h"

#include <typeinfo>

namespace guias {

// Copies share the picture's pixels, so comparing them is cheap.
bool PictureView::sameAs(const Component& other) const {
  return typeid(other) == typeid(PictureView) && *this == static_cast<const PictureView&>(other);
}

}  // namespace guias

/*
 * Compares a shape with any component: equal only when the other is a ShapeView whose fields are
 * all equal.
 */
#include "labels/template/shape_view.h"

#include <typeinfo>

namespace guias {

bool ShapeView::sameAs(const Component& other) const {
  return typeid(other) == typeid(ShapeView) && *this == static_cast<const ShapeView&>(other);
}

}  // namespace guias

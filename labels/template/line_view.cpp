/*
 * Equal only to an exact LineView whose members all compare equal.
 */
#include "labels/template/line_view.h"

#include <typeinfo>

namespace guias {

bool LineView::sameAs(const Component& other) const {
  return typeid(other) == typeid(LineView) && *this == static_cast<const LineView&>(other);
}

}  // namespace guias

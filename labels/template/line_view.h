#pragma once

#include "labels/template/view.h"

namespace guias {

// A straight line across the object's bounds, from the top-left corner to the
// bottom-right one (rising: from the bottom-left to the top-right). A width
// or a height of 0 gives a vertical or a horizontal line. The line is
// centred on that path, with square-cut ends at the corners.
class LineView final : public View {
  GUIAS_COMPONENT_CLASS(LineView, "TfrxLineView")
  LineView() = default;

  bool sameAs(const Component& other) const override;
  bool operator==(const LineView&) const = default;

  double lineWidth = 1;  // report units
  Color lineColor = clBlack;
  bool rising = false;
};

}  // namespace guias

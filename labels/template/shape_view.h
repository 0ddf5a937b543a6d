#pragma once

#include "labels/template/view.h"

namespace guias {

enum class ShapeKind { Rectangle, Ellipse };

// A box or an ellipse that fills the object's bounds. Its line is centred on
// the bounds' edge (half of it inside, half outside, as frame lines are); the
// fill covers the bounds under the line.
class ShapeView final : public View {
  GUIAS_COMPONENT_CLASS(ShapeView, "TfrxShapeView")
  ShapeView() = default;

  bool sameAs(const Component& other) const override;
  bool operator==(const ShapeView&) const = default;

  ShapeKind shape = ShapeKind::Rectangle;
  double lineWidth = 1;  // report units; 0: no line
  Color lineColor = clBlack;
  Color fillColor = clNone;  // clNone: no fill
};

}  // namespace guias

#pragma once

#include "labels/template/view.h"

#include <QImage>

namespace guias {

// A picture stretched to fill the object's bounds, turned first
// counter-clockwise by Rotation (0, 90, 180 or 270 degrees).
class PictureView final : public View {
  GUIAS_COMPONENT_CLASS(PictureView, "TfrxPictureView")
  PictureView() = default;

  bool sameAs(const Component& other) const override;
  bool operator==(const PictureView&) const = default;

  QImage picture;
  int rotation = 0;  // degrees
};

}  // namespace guias

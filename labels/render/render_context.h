#pragma once

namespace guias {

class TextDrawer;
class Variables;

// Where a report's points land on the device: (x, y) in report units goes to
// (offsetX + scaleX * x, offsetY + scaleY * y) in device pixels.
struct DeviceMapping {
  double scaleX = 1;
  double scaleY = 1;
  double offsetX = 0;
  double offsetY = 0;
};

// The services drawing reads from, owned by whoever draws (the window,
// guias-print, a test): the text drawer and the variables a memo may show.
struct RenderContext {
  TextDrawer& textDrawer;
  const Variables& variables;
};

}  // namespace guias

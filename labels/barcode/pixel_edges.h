#pragma once

#include <vector>

namespace guias {

// Element edges of a bar code on a device's pixel grid.
//
// Widths are the elements' widths in picture units, left to right; an element
// of Narrow units is a narrow one, anything wider a wide one. Pixels is the
// length the whole symbol spans on the device. Returns where each element
// ends, in whole pixels from the symbol's start.
//
// A stretch that placed every edge from its accumulated position would make a
// narrow element 2 or 3 pixels and a wide one 4 or 5 at 203 dpi; edge-ratio
// decoders reject that mix. Here every narrow element is the same whole number
// of pixels (the module rounded, at least 1), and the wide elements take the
// rest in shares as even as whole pixels allow, so the symbol ends on Pixels.
// A wide element never comes out narrower than its units times the narrow
// pixels: when the rounded module would force that, the module is rounded
// down instead, and only when even a one-pixel module leaves too little room
// does the symbol grow past Pixels.
std::vector<int> pixelEdges(const std::vector<int>& widths, int narrow, int pixels);

}  // namespace guias

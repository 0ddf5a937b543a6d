#pragma once

#include "labels/template/font.h"
#include "platform/canvas.h"

namespace guias {

// The canvas font for a template font at a character height in pixels of the
// target (device pixels, or picture units under a transform).
CanvasFont toCanvasFont(const Font& font, int characterHeight);

// A template font's character height in its own units: a negative Height is
// the character height itself; a positive one is the cell height, taken as is.
int characterHeight(const Font& font);

}  // namespace guias

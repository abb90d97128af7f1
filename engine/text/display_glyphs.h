// The glyphs of display text: one character or a ruby drawn in the window's
// font into the composition picture, the text layer and its coverage; and
// the number displays of the composition.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/blit.h"

namespace vrt {

struct Engine;

// One character cell (two bytes) with its top-left corner at (x, y), in
// the window's face, size, weight, shadow and writing direction. Returns
// the rectangle it changed.
PixelRect RenderDisplayGlyph(Engine& e, std::string_view cell, int x, int y, int32_t colour);

// The ruby text of one base starting at (x, y), spread over `available`
// pixels. Returns the rectangle it changed.
PixelRect RenderDisplayRuby(Engine& e, std::string_view ruby, int x, int y, int32_t colour,
                            int available);

// The used number displays that reach into the rectangle, drawn into the
// composition picture.
void DrawNumberDisplays(Engine& e, const PixelRect& r);

}  // namespace vrt

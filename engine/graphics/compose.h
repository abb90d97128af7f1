// The composition: the screen picture rebuilt from the layers.
#pragma once

#include "graphics/blit.h"

namespace vrt {

struct Engine;

// Rebuilds `area` (inclusive corners; the whole screen when null), limited
// to the screen, into the composition picture: the background (unless a
// visible opaque copy-mode sprite or standing image covers the whole
// screen), sprites 999 down to human z + 1, the standing images in their
// order, sprites human z down to 0, then the rotating sprites and the
// colour effects (with window back on, the colour effects and rotating
// sprites come before the front sprites). Layer sprites ("*n") call the
// layer's draw function instead of drawing a picture.
void ComposeRect(Engine& e, const PixelRect* area);

// The text window layer over `r` (inclusive, within the window's
// rectangle) of `dest`, a 24-bit screen-size picture: the window's image or
// its colour multiplied in, then the page's text blended by its coverage
// with the shadow the glyphs were drawn with.
void DrawTextWindowLayer(Engine& e, Surface& dest, const PixelRect& r);

}  // namespace vrt

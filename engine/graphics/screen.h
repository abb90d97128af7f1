// What the window shows: a copy of the composition picture that changes
// only through the display operations below. Text, the animation tick and
// (later) print and the transitions show their rectangles through here.
#pragma once

#include "graphics/blit.h"

namespace vrt {

struct Engine;

// Copies the rectangle (inclusive, clipped to the screen) from the
// composition picture to the window's picture and presents it.
void ShowRect(Engine& e, const PixelRect& r);

// Rebuilds the dirty rectangle into the composition picture, shows it and
// empties it. Nothing happens while it is empty.
void ShowDirty(Engine& e);

// The whole window black (the composition picture is left as it is).
void ShowBlack(Engine& e);

// One pass of the waiting loops' animation: advances the cell animations
// and shows what they changed.
void AnimateTick(Engine& e);

}  // namespace vrt

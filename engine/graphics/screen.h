// The display images and the window. The composition picture is what the
// scene composes to; the screen copy is what the window shows (its paint
// handler copies it); the work picture is scratch for the transitions and
// the shakes. `GraphicsState::window` holds the pixels the window shows
// now, which a transition or a shake may draw from elsewhere.
#pragma once

#include "graphics/blit.h"

namespace vrt {

struct Engine;
struct Surface;

// Makes the composition, screen copy and work pictures at the screen size
// (black) when they are missing or of another size.
void EnsureDisplayImages(Engine& e);

// Shows a rectangle at once: copies it (inclusive, clipped to the screen)
// from the composition picture into the screen copy and paints it.
void ShowComposed(Engine& e, const PixelRect& r);

// Rebuilds the dirty rectangle into the composition picture, shows it at
// once and empties it. Nothing happens while it is empty.
void ShowDirty(Engine& e);

// Copies the rectangle of the screen copy to the window (the paint handler).
void PaintWindow(Engine& e, const PixelRect& r);

// Copies the rectangle of `src` (a screen-size 24-bit picture) to the same
// place in the window, without touching the screen copy.
void PaintWindowFrom(Engine& e, const Surface& src, const PixelRect& r);

// Shows the screen copy shifted by (dx, dy) in the window, the strips it
// leaves uncovered black, and presents it; the screen copy is untouched.
void PaintWindowShifted(Engine& e, int dx, int dy);

// Copies the pixels the window shows now into `dest`, made a 24-bit
// screen-size picture first when it is not one.
void CaptureWindow(Engine& e, Surface& dest);

// The window and the screen copy black (the composition picture is left as
// it is).
void ShowBlack(Engine& e);

// One pass of the waiting loops' animation: advances the cell animations
// and shows what they changed.
void AnimateTick(Engine& e);

}  // namespace vrt

// Drawing image records into a picture: the normal sprite blit with every
// transparency mode and the whole-image alpha, the rotating and scaling
// blit with its three operations, and the colour effects over a rectangle.
// Every blend is a look-up in the 256 x 256 multiply table; nothing here
// divides per pixel.
#pragma once

#include <cstdint>

#include "core/surface.h"

namespace vrt {

// A rectangle of screen pixels, corners inclusive.
struct PixelRect {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The multiply table: entry i * 256 + j is i x j / 255 (integer division),
// built once.
const uint8_t* MultiplyTable();
inline uint8_t Multiply(int i, int j) {
  return MultiplyTable()[(i << 8) | j];
}

// Draws the current cell of `image` with its top-left corner at (x, y) of
// `dest` (a 24-bit picture): clipped to `clip` (when given), to `dest` and
// to the screen (screenWidth x screenHeight from the top-left). A current
// cell beyond the last is first lowered to the last and stored back.
// Palette pictures draw only when 8-bit with 256 entries and not in mode 1.
// Modes: 1 alpha (mask in the right half of each cell: 0 opaque, 255
// transparent; text images add instead of covering), 0 / 2 / 4 a key colour
// (the top-left pixel of the whole picture, the record's key colour or key
// number, the top-right pixel of the whole picture), 3 copy. The record's
// alpha -1 draws opaque; 0..255 blends; any other value is clamped to
// 0..255 (so the table is never indexed outside). A negative current cell
// draws cell 0. Only 24-bit pictures and 8-bit ones with their 256-entry
// palette draw; other depths, and a destination that is not 24-bit, draw
// nothing.
void BlitSprite(SpriteImage& image, Surface& dest, const PixelRect* clip, int x, int y,
                int screenWidth, int screenHeight);

// Rotating-blit operations.
enum BlendOp : int32_t { kOpNormal = 0, kOpAdd = 1, kOpSubtract = 2 };

// Draws the current cell of `image` centred on (cx, cy), scaled by xScale
// and yScale percent and rotated by `rotation` degrees (nearest neighbour),
// into the visible part of `dest`; the keys of modes 0 and 4 are the
// current cell's own corner pixels. `op` blends normally, adds or
// subtracts (any other value blends normally). A scale of 0 or less draws
// nothing. Alpha -1 counts as 255 and other values are clamped to 0..255; a
// current cell beyond the last draws the last one (the record is not
// changed). With `clip` (inclusive corners) only the pixels inside it are
// drawn, each from the same source pixel as without it, so that composing
// part of the screen never blends twice over pixels it leaves alone.
void BlitRotated(const SpriteImage& image, Surface& dest, int cx, int cy, int xScale, int yScale,
                 int rotation, int op, const PixelRect* clip = nullptr);

// The colour effects over `rect` of `dest` (24-bit): negative mode 1 inverts
// every byte first; monochrome turns each pixel into its grey g = (B + G +
// R) / 3 tinted by the colour (each channel g x c / 255); negative mode 2
// inverts afterwards. The rectangle is clipped to `dest`; colour channels
// outside 0..255 are clamped.
struct ColourEffects {
  int32_t negative = 0;  // 0 off, 1 before monochrome, 2 after it
  bool monochrome = false;
  int32_t monoR = 0, monoG = 0, monoB = 0;
};
void ApplyColourEffects(Surface& dest, const PixelRect& rect, const ColourEffects& effects);

}  // namespace vrt

// Drawing outside the scene: the screen shakes and the zoom flash, direct
// drawing into the screen copy, the colour gradation of a sprite's picture
// and the author's image tools. The command rows are in graphics/graphics.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/surface.h"

namespace vrt {

struct Engine;

// A shake's offset along one axis from one value of the engine's random
// generator (0..32767): strength x (random mod 7 - 3).
int ShakeOffset(int32_t strength, int random);

// time / 100 shakes of 100 ms, each showing the screen copy at a random
// offset with black strips; then the screen copy at (0, 0).
void Quake(Engine& e, int32_t strength, int32_t timeMs);
// n swings (k = n .. 1) out to +-16k (+-12k vertically) and back in steps
// of 4k (3k), each step time / (16 n) ms; then the screen copy at (0, 0).
void QuakeX(Engine& e, int32_t n, int32_t timeMs);
void QuakeY(Engine& e, int32_t n, int32_t timeMs);

// One frame i (4..31) of the zoom flash: the centre (3W / i) x (3H / i) of
// the screen copy stretched over the whole work picture (nearest
// neighbour), every byte raised by 8i (at most 255).
void ZoomFlashFrame(const Surface& screenCopy, Surface& work, int i);
// The 28 frames of time / 27 ms each blended over the composition picture
// and shown; then the screen copy, composition and background white.
void ZoomFlash(Engine& e, int32_t timeMs);

// The matrix drawing: the current cell of `image` into `dest`, centred at
// (x, y), through the matrix (a b; c d) in thousandths, with 16.16 source
// stepping, blended as the alpha mode does with the image's alpha (255 the
// opaque formula). A picture not in alpha mode draws as if its mask were
// opaque everywhere; only 24-bit pictures draw. A destination pixel that
// takes the same source pixel as the pixel drawn just before it in its row
// gets that pixel's result again.
void DrawMatrix(const SpriteImage& image, Surface& dest, int x, int y, int a, int b, int c, int d);

// In `image`, the key-coloured pixels (within the visible cell width) on
// the first and last row that hold the key colour and the rows between
// take the colour interpolated from (r1, g1, b1) on the first row to
// (r2, g2, b2) on the last, and in alpha mode their mask pixels become
// alpha on all three channels. When only one row holds the key colour it
// takes the first colour. False when the key colour does not occur.
struct Gradation {
  int32_t r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
  int32_t keyR = 0, keyG = 0, keyB = 0;
  int32_t alpha = 255;
};
bool ApplyGradation(SpriteImage& image, const Gradation& g);

// The author tools' pictures and reports (the commands write them):
// createdummy's 640 x 480 white picture with the name in black at (0, 180);
// the alpha picture from a rendering over black and one over white (null:
// plain white), the black rendering left and the mask right, optionally
// trimmed of transparent columns (equally from both sides) and top rows
// (unloaded when nothing is left); grptest's out.txt (CR LF lines);
// font2bmp's sheet; the panorama warp of a screen picture in place.
Surface DummyPicture(Engine& e, std::string_view sjisName);
Surface AlphaFromRenderings(const Surface& black, const Surface* white, bool trim);
std::string DifferenceReport(std::string_view sjisName, const Surface& s);
Surface FontSheet(Engine& e, std::string_view sjisFace, int w, int h);
void PanoramaWarp(Surface& s);
// A 24-bit picture stretched to width x height as a half-tone stretch does:
// each new pixel is the average of the source pixels it covers (at least
// the one it falls on).
Surface StretchAveraged(const Surface& src, int width, int height);

}  // namespace vrt

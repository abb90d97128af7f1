// The engine's glyph rendering on top of the font rasteriser, shared by text
// images and the text window:
// - the smoothed glyph: one character cell drawn white on black at three
//   times its size (bold: drawn a second time one scratch pixel to the
//   right) and averaged down with the weights 1 2 1 / 2 4 2 / 1 2 1 into a
//   coverage box;
// - the blend of a colour by that coverage into a 24-bit picture, with the
//   two shadow forms;
// - the plain glyph (the system's text output without smoothing) and the
//   outlined glyph drawn from it.
// A character cell holds two bytes of text: one full-width character or up
// to two half-width ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/surface.h"
#include "platform/fonts.h"

namespace vrt {

// The face and cell size of one kind of glyph: a full-width character fills
// width x height pixels.
struct GlyphStyle {
  std::string face;  // Shift-JIS
  int width = 0, height = 0;
  bool bold = false;
};

// A width x height box of coverage (0..255), rows top-down.
struct GlyphCoverage {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
  uint8_t At(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
};

// The three-times scratch canvas, kept between glyphs and grown as needed.
class GlyphScratch {
 public:
  // A canvas of the size, every pixel 0 (black).
  CoverageCanvas Clear(int width, int height);

 private:
  std::vector<uint8_t> pixels_;
};

// Draws the bytes of one character cell (one full-width character, or up to
// two half-width ones side by side) in white. Returns the advance.
int DrawCellText(FontRasterizer& fonts, const GlyphFont& font, std::string_view cell,
                 CoverageCanvas canvas, int x, int y);

// Averages a canvas of (3 x width) x (3 x height) pixels down to the coverage
// box: each target pixel is the 3 x 3 block under it with the weights
// 1 2 1 / 2 4 2 / 1 2 1, shifted right by 4.
void DownsampleCoverage(const CoverageCanvas& scratch, int width, int height, GlyphCoverage& out);

// The smoothed glyph of a cell: a scratch of 3W x 3H, the font of height 3H
// and average width 3W / 2, drawn at (0, 0) and, when bold, again at (1, 0);
// then averaged down to W x H. An empty box when the size is not positive
// or too large to draw.
void SmoothGlyph(FontRasterizer& fonts, const GlyphStyle& style, std::string_view cell,
                 GlyphScratch& scratch, GlyphCoverage& out);

// How a glyph's shadow is drawn.
enum class ShadowForm : uint8_t {
  None,
  // Before each glyph pixel is blended, the pixel at the shade distance from
  // it is darkened by the pixel's coverage.
  Offset,
  // After each glyph pixel is blended, its right-hand neighbour is darkened
  // by the pixel's coverage (the neighbour's own blend then draws over it).
  RightNeighbour,
};
struct GlyphShadow {
  ShadowForm form = ShadowForm::None;
  int dx = 0, dy = 0;  // the shade distance of ShadowForm::Offset
};

// Blends `colour` (0xRRGGBB) into a 24-bit surface by the coverage, the box's
// top-left corner at (x, y) (counted from the top): each channel becomes
// min(255, old x (255 - a) / 255 + colour x a / 255). Pixels are processed
// top row first, left to right; darkening multiplies each channel by
// (255 - a) / 255. Nothing outside the surface is touched.
void BlendGlyph(Surface& target, int x, int y, const GlyphCoverage& coverage, int32_t colour,
                GlyphShadow shadow);

// A glyph as the system's text output draws it without smoothing: the
// pixels whose coverage is 128 or more, relative to the cell's top-left
// corner (from `left`, `top`, which may be negative).
struct PlainGlyph {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> on;  // width x height, rows top-down, 1 = drawn
  bool At(int x, int y) const { return on[static_cast<size_t>(y) * width + x] != 0; }
};

// The cell drawn with the font of height H and average width W / 2.
void RasterizePlain(FontRasterizer& fonts, const GlyphStyle& style, std::string_view cell,
                    PlainGlyph& out);

// Sets the glyph's pixels to `colour`, the cell's corner at (x, y).
void DrawPlainGlyph(Surface& target, int x, int y, const PlainGlyph& glyph, int32_t colour);

// The outlined glyph: black at (x, y), (x - 1, y + 1), (x + 1, y + 1) and
// (x, y + 2), then `colour` at (x, y + 1).
void DrawOutlinedGlyph(Surface& target, int x, int y, const PlainGlyph& glyph, int32_t colour);

}  // namespace vrt

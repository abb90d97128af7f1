/*
 * Turns one character cell into glyph pixels and draws them into 24-bit surfaces. On the smoothed
 * path, SmoothGlyph clears the reusable GlyphScratch at three times the cell size and has
 * DrawCellText draw white coverage there. DownsampleCoverage then averages that into a
 * GlyphCoverage, which BlendGlyph mixes into a surface with an optional shadow. On the plain path,
 * RasterizePlain draws the cell at its own size into a padded canvas it owns and keeps the
 * bounding box of pixels at 128 or more as a PlainGlyph; DrawPlainGlyph and DrawOutlinedGlyph copy
 * that in solid colour. The drawing functions change nothing unless the target is a loaded 24-bit
 * surface, and they skip pixels outside it.
 */
#include "graphics/glyphs.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/products.h"
#include "platform/encoding.h"

namespace vrt {
namespace {

struct Bgr {
  uint8_t b, g, r;
};

// Splits 0xRRGGBB into byte order B, G, R, as pixels are stored; 0x336699 gives b 0x99, g 0x66, r
// 0x33.
constexpr Bgr BgrOf(int32_t colour) {
  return {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
          static_cast<uint8_t>((colour >> 16) & 0xFF)};
}

bool Is24Bit(const Surface& s) {
  return s.loaded && s.BitCount() == 24;
}

bool Inside(const Surface& s, int x, int y) {
  return x >= 0 && y >= 0 && x < s.Width() && y < s.Height();
}

// Each channel x (255 - a) / 255.
void Darken(Surface& s, int x, int y, uint8_t a) {
  if (!Inside(s, x, y)) return;
  // Pixels are three bytes each, so only 24-bit targets may reach here; the ptrdiff_t cast keeps 3
  // * x from overflowing int.
  uint8_t* p = s.Row(y) + 3 * static_cast<ptrdiff_t>(x);
  const auto& keep = kProducts[255 - a];
  p[0] = keep[p[0]];
  p[1] = keep[p[1]];
  p[2] = keep[p[2]];
}

void Blend(Surface& s, int x, int y, Bgr c, uint8_t a) {
  if (!Inside(s, x, y)) return;
  uint8_t* p = s.Row(y) + 3 * static_cast<ptrdiff_t>(x);
  p[0] = BlendChannel(p[0], c.b, a);
  p[1] = BlendChannel(p[1], c.g, a);
  p[2] = BlendChannel(p[2], c.r, a);
}

// The blend without a shadow, row by row over the part of the box inside
// the surface.
void BlendClipped(Surface& s, int x, int y, const GlyphCoverage& cov, Bgr c) {
  // Clips the box to the surface once, rather than per pixel: with x = -2, box width 10 and
  // surface width 100, columns 2 to 9 are drawn.
  const int fromX = std::max(0, -x), toX = std::min(cov.width, s.Width() - x);
  const int fromY = std::max(0, -y), toY = std::min(cov.height, s.Height() - y);
  const auto& colourB = kProducts[c.b];
  const auto& colourG = kProducts[c.g];
  const auto& colourR = kProducts[c.r];
  for (int py = fromY; py < toY; ++py) {
    const uint8_t* alpha = cov.alpha.data() + static_cast<size_t>(py) * cov.width;
    uint8_t* p = s.Row(y + py) + 3 * static_cast<ptrdiff_t>(x);
    for (int px = fromX; px < toX; ++px) {
      const uint8_t a = alpha[px];
      // Zero coverage leaves the pixel as it was, so it is skipped.
      if (a == 0) continue;
      const auto& keep = kProducts[255 - a];
      uint8_t* q = p + 3 * px;
      q[0] = static_cast<uint8_t>(std::min(255, keep[q[0]] + colourB[a]));
      q[1] = static_cast<uint8_t>(std::min(255, keep[q[1]] + colourG[a]));
      q[2] = static_cast<uint8_t>(std::min(255, keep[q[2]] + colourR[a]));
    }
  }
}

// A canvas that owns its pixels (the plain glyph's drawing area).
struct OwnedCanvas {
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  CoverageCanvas View() { return {pixels, width, height}; }
};

}  // namespace

CoverageCanvas GlyphScratch::Clear(int width, int height) {
  // The buffer only grows; just the first width x height bytes are zeroed and exposed, so larger
  // stale data past them is never seen.
  const size_t size = static_cast<size_t>(width) * height;
  if (pixels_.size() < size) pixels_.resize(size);
  std::fill_n(pixels_.begin(), size, uint8_t{0});
  return {std::span<uint8_t>(pixels_.data(), size), width, height};
}

int DrawCellText(FontRasterizer& fonts, const GlyphFont& font, std::string_view cell,
                 CoverageCanvas canvas, int x, int y) {
  // An empty cell or one starting with NUL draws nothing and advances 0.
  if (cell.empty() || cell[0] == '\0') return 0;
  // A Shift-JIS lead byte makes the first two bytes one full-width character; otherwise each byte
  // is half-width, the second placed after the first's advance.
  if (IsSjisLead(static_cast<unsigned char>(cell[0])))
    return fonts.Draw(font, cell.substr(0, 2), canvas, x, y);
  int advance = fonts.Draw(font, cell.substr(0, 1), canvas, x, y);
  if (cell.size() >= 2 && cell[1] != '\0')
    advance += fonts.Draw(font, cell.substr(1, 1), canvas, x + advance, y);
  return advance;
}

void DownsampleCoverage(const CoverageCanvas& scratch, int width, int height, GlyphCoverage& out) {
  // Clamped to a third of the scratch so every 3 x 3 block read lies inside it: a 30-pixel scratch
  // with width 12 gives 10.
  out.width = std::max(0, std::min(width, scratch.width / 3));
  out.height = std::max(0, std::min(height, scratch.height / 3));
  out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
  const size_t stride = static_cast<size_t>(scratch.width);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* r0 = scratch.pixels.data() + stride * (3 * static_cast<size_t>(y));
    const uint8_t* r1 = r0 + stride;
    const uint8_t* r2 = r1 + stride;
    uint8_t* dst = out.alpha.data() + static_cast<size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x) {
      const int p = 3 * x;
      // The weights total 16, so the shift divides by 16; full coverage gives 16 x 255 = 4080, and
      // 4080 >> 4 = 255.
      const int sum = r0[p] + 2 * r0[p + 1] + r0[p + 2] + 2 * (r1[p] + 2 * r1[p + 1] + r1[p + 2]) +
                      r2[p] + 2 * r2[p + 1] + r2[p + 2];
      dst[x] = static_cast<uint8_t>(sum >> 4);
    }
  }
}

void SmoothGlyph(FontRasterizer& fonts, const GlyphStyle& style, std::string_view cell,
                 GlyphScratch& scratch, GlyphCoverage& out) {
  out = GlyphCoverage{};
  const int w = style.width, h = style.height;
  // 9 x w x h is the scratch byte count, computed in 64 bits so it cannot overflow int; failing
  // leaves out empty.
  if (w <= 0 || h <= 0 || int64_t{9} * w * h > kMaxSurfaceBytes) return;
  CoverageCanvas canvas = scratch.Clear(3 * w, 3 * h);
  // For a 16 x 16 cell the font is 48 high with average width 24.
  const GlyphFont font{style.face, 3 * h, 3 * w / 2, style.bold};
  DrawCellText(fonts, font, cell, canvas, 0, 0);
  // Bold is also drawn a second time one scratch pixel to the right; the
  // canvas keeps the union of both.
  if (style.bold) DrawCellText(fonts, font, cell, canvas, 1, 0);
  DownsampleCoverage(canvas, w, h, out);
}

void BlendGlyph(Surface& target, int x, int y, const GlyphCoverage& coverage, int32_t colour,
                GlyphShadow shadow) {
  if (!Is24Bit(target) || coverage.width <= 0 || coverage.height <= 0) return;
  const Bgr c = BgrOf(colour);
  // Without a shadow the clipped table loop is used; the shadow forms write outside the box, so
  // they go pixel by pixel with bounds checks.
  if (shadow.form == ShadowForm::None) {
    BlendClipped(target, x, y, coverage, c);
    return;
  }
  for (int py = 0; py < coverage.height; ++py) {
    for (int px = 0; px < coverage.width; ++px) {
      const uint8_t a = coverage.At(px, py);
      if (a == 0) continue;
      // The pass runs top-left first, so with positive dx, dy an offset shade lands on a pixel
      // whose own blend comes later and draws over it.
      if (shadow.form == ShadowForm::Offset)
        Darken(target, x + px + shadow.dx, y + py + shadow.dy, a);
      Blend(target, x + px, y + py, c, a);
      if (shadow.form == ShadowForm::RightNeighbour) Darken(target, x + px + 1, y + py, a);
    }
  }
}

void RasterizePlain(FontRasterizer& fonts, const GlyphStyle& style, std::string_view cell,
                    PlainGlyph& out) {
  out = PlainGlyph{};
  // The canvas is sized from the width's magnitude, while the font takes style.width / 2 with its
  // sign.
  const int w = std::abs(style.width), h = style.height;
  if (h <= 0) return;
  // Room around the cell for parts of a glyph that reach outside it.
  const int margin = std::max(w, h) / 2 + 2;
  OwnedCanvas canvas;
  canvas.width = w + 2 * margin;
  canvas.height = h + 2 * margin;
  if (int64_t{canvas.width} * canvas.height > kMaxSurfaceBytes) return;
  canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, 0);
  DrawCellText(fonts, GlyphFont{style.face, h, style.width / 2, style.bold}, cell, canvas.View(),
               margin, margin);
  // Keep the bounding box of the drawn pixels only.
  int minX = canvas.width, minY = canvas.height, maxX = -1, maxY = -1;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x)
      if (canvas.pixels[static_cast<size_t>(y) * canvas.width + x] >= 128) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  // Nothing reached 128: out stays empty and draws nothing.
  if (maxX < 0) return;
  // Back to cell coordinates: minX 12 with margin 14 gives left -2.
  out.left = minX - margin;
  out.top = minY - margin;
  out.width = maxX - minX + 1;
  out.height = maxY - minY + 1;
  out.on.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.on[static_cast<size_t>(y) * out.width + x] =
          canvas.pixels[static_cast<size_t>(minY + y) * canvas.width + minX + x] >= 128;
}

// Overwrites drawn pixels with the colour, without blending, clipped row by row.
void DrawPlainGlyph(Surface& target, int x, int y, const PlainGlyph& glyph, int32_t colour) {
  if (!Is24Bit(target)) return;
  const Bgr c = BgrOf(colour);
  for (int gy = 0; gy < glyph.height; ++gy) {
    const int ty = y + glyph.top + gy;
    if (ty < 0 || ty >= target.Height()) continue;
    uint8_t* row = target.Row(ty);
    for (int gx = 0; gx < glyph.width; ++gx) {
      const int tx = x + glyph.left + gx;
      if (!glyph.At(gx, gy) || tx < 0 || tx >= target.Width()) continue;
      uint8_t* p = row + 3 * static_cast<ptrdiff_t>(tx);
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  }
}

void DrawOutlinedGlyph(Surface& target, int x, int y, const PlainGlyph& glyph, int32_t colour) {
  // The four black copies fall above, left, right and below the coloured copy at (x, y + 1), which
  // is drawn last so it covers them.
  DrawPlainGlyph(target, x, y, glyph, 0);
  DrawPlainGlyph(target, x - 1, y + 1, glyph, 0);
  DrawPlainGlyph(target, x + 1, y + 1, glyph, 0);
  DrawPlainGlyph(target, x, y + 2, glyph, 0);
  DrawPlainGlyph(target, x, y + 1, glyph, colour);
}

}  // namespace vrt

// The system's text output, as far as the engine needs it: one character
// of a named face drawn at a given cell size into an 8-bit coverage canvas.
// The engine's own supersampling, weights, shadows and blending are built on
// top of it. FreeType draws; fontconfig finds the face by its name.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrt {

struct GlyphFont {
  std::string face;  // Shift-JIS, as games write it ("ＭＳ ゴシック")
  int height = 0;    // cell height in pixels (ascent + descent)
  int width = 0;     // average character width: half-width characters advance this, full-width twice
  bool bold = false; // weight 700
  // The '@' form of the face, drawn a quarter turn clockwise (escapement
  // -900): the line runs downward. `height` is then the extent across the
  // line (horizontal on the canvas) and `width` the average advance along
  // it. Two-byte characters come out upright, in their vertical forms where
  // the face has them (、。「」ー… turned or moved for vertical lines);
  // one-byte characters are turned a quarter clockwise, as Latin text lies
  // in a vertical line.
  bool vertical = false;
};

// An 8-bit canvas, rows top-down: 0 black (nothing drawn) ... 255 white.
struct CoverageCanvas {
  std::span<uint8_t> pixels;
  int width = 0, height = 0;
};

// The installed fixed-pitch faces with Japanese (the font menu's list):
// family names in UTF-8, each in its Japanese form where the face has one,
// sorted, at most maxCount.
std::vector<std::string> InstalledJapaneseFixedFamilies(size_t maxCount);

class FontRasterizer {
 public:
  FontRasterizer();
  ~FontRasterizer();
  FontRasterizer(const FontRasterizer&) = delete;
  FontRasterizer& operator=(const FontRasterizer&) = delete;

  // Draws one character (one or two Shift-JIS bytes) in white with the
  // top-left corner of its cell at (x, y); a pixel already drawn keeps the
  // larger coverage. Parts outside the canvas are clipped. Returns the
  // character's advance in pixels (0 when it cannot be drawn). In vertical
  // form the cell is `height` pixels wide from x and the advance runs
  // downward from y.
  int Draw(const GlyphFont& font, std::string_view sjisChar, CoverageCanvas canvas, int x, int y);

  // The installed face used for a face name (UTF-8 family name): the face of
  // that family, else the Japanese face of the same kind (gothic or mincho).
  std::string FaceFor(std::string_view sjisFace);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;

  int DrawVertical(const GlyphFont& font, std::string_view sjisChar, char32_t character,
                   uint32_t nominal, CoverageCanvas canvas, int x, int y);
};

}  // namespace vrt

// The glyphs of the text the engine writes itself: display text, ruby,
// choices, menus, the log viewer and the number displays.
//
// A character cell (one full-width character, or up to two half-width ones)
// is drawn white on black at three times its size and averaged down with the
// weights 1 2 1 / 2 4 2 / 1 2 1 into a coverage box, kept in a cache, then
// blended in the text colour into the back buffer and written into the text
// layer and its coverage map, so that recomposing the screen keeps the text.
// Every product comes from the multiply table.
//
// Everything is passed in: the face and cell size, the colour, the shadow,
// the pictures to draw into. Each function returns the rectangle of the back
// buffer it changed, for the caller to copy to the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/surface.h"
#include "graphics/blit.h"
#include "graphics/glyphs.h"
#include "platform/fonts.h"

namespace vrt {

// The face, cell and direction of a kind of glyph: a full-width character
// fills width x height pixels in either direction.
struct CellFont {
  std::string_view face;  // Shift-JIS
  int width = 0, height = 0;
  bool vertical = false;  // the '@' form: upright characters in a vertical line
};

// The pictures a glyph goes into.
struct TextCanvas {
  Surface* back = nullptr;  // the 24-bit back buffer of the screen; required
  // The text layer (24-bit, the colours of the page's text) and its coverage
  // map (a byte per pixel, as wide as the back buffer, rows top-down); either
  // may be null: menus draw only into the back buffer.
  Surface* layer = nullptr;
  std::vector<uint8_t>* alpha = nullptr;
};

// The rectangle of no pixels (its right edge left of its left one), what
// the drawing functions return when nothing changed.
inline constexpr PixelRect kNoRect{0, 0, -1, -1};
inline bool IsEmptyRect(const PixelRect& r) {
  return r.x2 < r.x1 || r.y2 < r.y1;
}
// The smallest rectangle holding both (an empty one adds nothing).
PixelRect RectUnion(const PixelRect& a, const PixelRect& b);

// The shadow as the text window's settings give it: off, at the shade
// distance when one is set, else on the right-hand neighbour.
GlyphShadow ShadowOf(bool shadowOn, bool shadeSet, int shadeX, int shadeY);

// The smoothed coverage of a cell (its first two bytes), drawn afresh: a
// scratch of 3 x width by 3 x height, the font of height 3 x height and
// average width 3 x width / 2 (vertical: 3 x width across the line and
// 3 x height / 2 along it), drawn at the scratch's corner and, when bold,
// again one scratch pixel to the right; then averaged down to width x
// height. An empty box when the size is not positive or too large.
void SmoothCell(FontRasterizer& fonts, const CellFont& font, bool bold, std::string_view cell,
                GlyphScratch& scratch, GlyphCoverage& out);

// The smoothed cells drawn so far, by face, cell size, weight, direction and
// the cell's two bytes, so that a repeated character costs only its blend.
// When it holds more than kMaxEntries cells or kMaxBytes of coverage it is
// emptied and fills again.
class GlyphCache {
 public:
  static constexpr size_t kMaxEntries = 4096;
  static constexpr size_t kMaxBytes = size_t{16} << 20;

  explicit GlyphCache(FontRasterizer& fonts) : fonts_(fonts) {}

  // The coverage of the cell, the same bytes as SmoothCell gives. Valid until
  // the next call of Coverage or Clear.
  const GlyphCoverage& Coverage(const CellFont& font, bool bold, std::string_view cell);
  void Clear();
  size_t Size() const { return entries_.size(); }

  FontRasterizer& Fonts() { return fonts_; }
  // Scratch canvases and boxes for the drawing functions, reused between
  // calls.
  GlyphScratch& Scratch() { return scratch_; }
  GlyphCoverage& SpareCoverage() { return spare_; }
  PlainGlyph& SparePlain() { return plain_; }

 private:
  struct Key {
    uint32_t face = 0;
    int32_t width = 0, height = 0;
    uint32_t bits = 0;  // the two bytes, bold, vertical
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  uint32_t FaceId(std::string_view face);

  FontRasterizer& fonts_;
  GlyphScratch scratch_;
  GlyphCoverage spare_;
  PlainGlyph plain_;
  std::vector<std::string> faces_;
  std::unordered_map<Key, GlyphCoverage, KeyHash> entries_;
  size_t bytes_ = 0;
};

// Renders one cell with its top-left corner at (x, y), in `colour`
// (0xRRGGBB). For every pixel of the width x height cell with coverage a and
// every channel with colour component k:
//   text layer := k x a / 255, coverage map := a,
//   back buffer := min(255, back x (255 - a) / 255 + k x a / 255).
// The shadow darkens the back buffer only (each channel x (255 - a) / 255):
// at the shade distance from every cell pixel before the glyph is blended,
// or the right-hand neighbour after each pixel is blended. Pixels outside
// a picture are not written. Returns the changed part of the back buffer
// (the cell, with its shadow).
PixelRect RenderGlyph(GlyphCache& cache, const CellFont& font, std::string_view cell, int x, int y,
                      int32_t colour, bool bold, GlyphShadow shadow, const TextCanvas& canvas);

// Where the ruby of one base goes.
struct RubyLayout {
  int x = 0, y = 0;    // the top-left corner of the base's first cell
  int available = 0;   // W: the base's width plus its surplus
  bool vertical = false;
  std::string_view rubyFace;     // empty: the current face
  std::string_view currentFace;
  int rubyWidth = -1, rubyHeight = -1;  // -1: half the font size
  int fontWidth = 0, fontHeight = 0;    // the window's font size
};

// Draws the ruby text over (horizontal) or beside (vertical) its base, bold,
// without shadow. Horizontal: a line rubyHeight above the base's top, one
// share of 2 x W / (ruby bytes + 1) pixels per character from x, each
// character centred in its share when the share is wider than rubyWidth.
// Vertical: a column fontWidth right of the base, max(W / characters / 2,
// rubyHeight) pixels per character from y, centred when larger.
PixelRect DrawRuby(GlyphCache& cache, std::string_view rubyText, int32_t colour,
                   const RubyLayout& layout, const TextCanvas& canvas);

// The window geometry and style a plain string is laid out with.
struct StringLayout {
  int textLeft = 0, textTop = 0;
  int stepX = 0, stepY = 0;
  int charsPerLine = 0;
  CellFont font;
  bool bold = false;
  GlyphShadow shadow;
  PixelRect clip = kNoRect;  // characters not wholly inside are not drawn
  bool wrap = true;          // line breaking with the kinsoku look-ahead (not in menus)
  bool kinsokuOff = false;
  std::string_view noLineStart, noLineEnd;
  int mojiType = 0;  // 0 smoothed, 1 plain, 2 outlined
  // The screen without text, for styles 1 and 2, which restore each cell's
  // background from it first; nothing is restored without it.
  const Surface* cleanScreen = nullptr;
};

struct StringResult {
  int largestColumn = 0;
  // The pen after the string, in the form it was given: cells, or a
  // negative pixel position.
  int column = 0, line = 0;
  PixelRect touched = kNoRect;
};

// Lays out and renders a string without control codes. A column >= 0 is the
// pixel x textLeft + column x stepX, a negative one the pixel x -column
// (likewise line and y); the pen then advances stepX per cell. A cell holds
// one two-byte character or up to two one-byte ones; spaces and tabs are
// skipped without a cell (the full-width space is a character). Each cell is
// drawn in the style of mojiType: 0 RenderGlyph; 1 the plain glyph in the
// colour; 2 outlined: black at (+1, 0), (0, +1), (+2, +1), (+1, +2), then
// the colour at (+1, +1), on a cell 2 pixels larger. With wrapping, after
// each cell the pen moves to textLeft on the next line when the cells the
// kinsoku look-ahead carries do not fit in charsPerLine. At the end a pen
// off column 0 moves to column 0 of the next line.
StringResult DrawString(GlyphCache& cache, std::string_view text, int column, int line,
                        int32_t colour, const StringLayout& layout, const TextCanvas& canvas);

// A number display: the value as "%3d" in white in the face "ＭＳ ゴシック"
// (height 3 x h, average width 3 x w, normal weight) on a black scratch of
// 9 x w by 3 x h, averaged down to 3 x w by h and blended in `colour` into
// the back buffer at (x, y). With a clip rectangle only the pixels inside
// it are blended.
PixelRect DrawNumberSlot(GlyphCache& cache, int value, int x, int y, int w, int h, int32_t colour,
                         Surface& back, const PixelRect* clip = nullptr);

}  // namespace vrt

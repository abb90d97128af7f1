/*
 * Draws display glyphs and number displays with the engine's glyph owners. A glyph or ruby goes
 * into the composition surface, the text layer and its alpha. Font, bold, shadow and direction
 * come from the window and pen at the time of the call. Number displays go into the surface only,
 * clipped to the given rectangle.
 */
#include "text/display_glyphs.h"

#include "core/engine.h"
#include "text/text_owners.h"

namespace vrt {
namespace {

TextCanvas PageCanvas(Engine& e) {
  return {&e.graphics.composition.surface, &e.text.layer, &e.text.alpha};
}

}  // namespace

PixelRect RenderDisplayGlyph(Engine& e, std::string_view cell, int x, int y, int32_t colour) {
  const TextState& t = e.text;
  const TextWindow& w = t.window;
  const CellFont font{t.currentFace, w.fontWidth, w.fontHeight, t.pen.vertical != 0};
  const GlyphShadow shadow =
      ShadowOf(w.shadow != 0, e.graphics.shadeSet, e.graphics.shadeX, e.graphics.shadeY);
  return RenderGlyph(TextOwnersOf(e).glyphs, font, cell, x, y, colour, w.bold != 0, shadow,
                     PageCanvas(e));
}

PixelRect RenderDisplayRuby(Engine& e, std::string_view ruby, int x, int y, int32_t colour,
                            int available) {
  const TextState& t = e.text;
  RubyLayout layout;
  layout.x = x;
  layout.y = y;
  layout.available = available;
  layout.vertical = t.pen.vertical != 0;
  layout.rubyFace = t.rubyFace;
  layout.currentFace = t.currentFace;
  layout.rubyWidth = t.rubyWidth;
  layout.rubyHeight = t.rubyHeight;
  layout.fontWidth = t.window.fontWidth;
  layout.fontHeight = t.window.fontHeight;
  return DrawRuby(TextOwnersOf(e).glyphs, ruby, colour, layout, PageCanvas(e));
}

void DrawNumberDisplays(Engine& e, const PixelRect& r) {
  for (const NumberSlot& s : e.text.numbers) {
    // A slot whose x is -1 is unused.
    if (s.x == -1) continue;
    // A slot spans three times its width in pixels. The 64-bit sums keep the edges from
    // overflowing int: x 100 with width 8 gives a right edge of 123.
    const int64_t right = int64_t{s.x} + 3 * int64_t{s.width} - 1;
    const int64_t bottom = int64_t{s.y} + s.height - 1;
    if (right < r.x1 || s.x > r.x2 || bottom < r.y1 || s.y > r.y2) continue;
    DrawNumberSlot(TextOwnersOf(e).glyphs, s.value, s.x, s.y, s.width, s.height, s.colour,
                   e.graphics.composition.surface, &r);
  }
}

}  // namespace vrt

// The text subsystem's runtime objects.
#pragma once

#include "core/engine.h"
#include "text/glyph_render.h"

namespace vrt {

struct TextOwners : SubsystemOwners {
  explicit TextOwners(FontRasterizer& fonts) : glyphs(fonts) {}
  GlyphCache glyphs;  // smoothed cells of display text, ruby and the string painter
};

inline TextOwners& TextOwnersOf(Engine& e) {
  return static_cast<TextOwners&>(*e.textOwners);
}

}  // namespace vrt

// The text subsystem's runtime objects.
#pragma once

#include "core/engine.h"
#include "graphics/glyphs.h"

namespace vrt {

struct TextOwners : SubsystemOwners {
  GlyphScratch scratch;     // the three-times canvas of display text
  GlyphCoverage coverage;   // the last glyph's coverage
};

inline TextOwners& TextOwnersOf(Engine& e) {
  return static_cast<TextOwners&>(*e.textOwners);
}

}  // namespace vrt

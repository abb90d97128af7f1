// Text images (the image tag's letter s): a text drawn into an image record,
// one cell per colour, each cell the text in its colour on the left and the
// mask common to all cells on the right (mode 1, alpha).
#pragma once

#include "graphics/image_tag.h"
#include "core/surface.h"

namespace vrt {

struct Engine;

// The glyph kinds of text images (the tag's T, else `mojitype`).
enum GlyphType : int32_t {
  kGlyphSmoothed = 0,  // three-times size, averaged down, with the shadow
  kGlyphPlain = 1,     // the system's text output without smoothing
  kGlyphOutlined = 2,  // plain, on a black outline one pixel wide
  kGlyphLibrary = 3,   // drawn by the Font export of the dllfont library
};

// Builds the record from the text image part of a tag. The glyph size and
// advance come from the tag, else from `spfont` when set, else from the text
// window; face, bold and shadow from `spfont` when set, else from the text
// window. The record stays without a picture when the size is not positive
// or too large. Type 3 reports a missing glyph library.
void BuildTextImage(Engine& e, SpriteImage& record, const TagTextImage& spec);

// Copies a half-cell picture (24-bit, as tall as `to`) into `to` with its
// left edge at column x: how the colour and mask halves of text pictures
// are put into their cells.
void CopyHalfCell(const Surface& half, Surface& to, int x);

}  // namespace vrt

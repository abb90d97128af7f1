// The text subsystem's part of the engine state (so far: the text window's
// font settings, which text images fall back on). Plain data only.
#pragma once

#include <string>

namespace vrt {

struct TextState {
  int fontWidth = 26, fontHeight = 26;  // glyph cell; a full-width character is fontWidth wide
  int stepX = 26, stepY = 28;           // fontWidth + pitch x, fontHeight + pitch y
  int bold = 1, shadow = 1;
  std::string defaultFace;              // Shift-JIS; set at engine construction
  std::string requestedFace;
  std::string currentFace;
  int mojiType = 0;                     // glyph style of text images and DrawString
  std::string glyphLibrary;             // dllfont: the library whose Font export draws type-3 glyphs
};

}  // namespace vrt

// The graphics subsystem's part of the engine state (so far: the settings
// that image loading and the image tag builder read). Plain data only.
#pragma once

#include <string>
#include <vector>

namespace vrt {

// The font of text images set by `spfont` (unset: the text window's font
// settings apply).
struct StringImageFont {
  bool set = false;
  std::string face;  // Shift-JIS
  int width = 0, height = 0;
  int stepX = 0, stepY = 0;  // advances: width + pitch x, height + pitch y
  int bold = 0, shadow = 0;
};

struct GraphicsState {
  int defaultTransMode = 0;  // transmode: 0 left-up, 3 copy, 1 alpha
  StringImageFont stringFont;
  bool shadeSet = false;     // shadedistance was given
  int shadeX = 0, shadeY = 0;
  bool jpegMode = false;     // jpegmode
  bool noLoadError = false;  // noloaderror
  // A missing picture becomes a 2 x 2 black one instead of an error (only
  // while start-up loads its default cursor images).
  bool placeholderImages = false;
  // Archived JPEG images decode from a temporary file once decoding from
  // memory has failed (for the rest of the run).
  bool jpegViaTempFile = false;
  // spi registrations: library file name, '|', extension; lower-cased; <= 50.
  std::vector<std::string> imagePlugins;
};

}  // namespace vrt

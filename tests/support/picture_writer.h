// Picture files written by the libraries' own encoders, for tests that
// read them back through the engine.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

namespace vrt::test {

// A JPEG of `px` (rows top-down, `components` bytes a pixel: 3 RGB or 1
// grey) at quality 85, baseline or progressive.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& px, int width, int height,
                                int components, bool progressive);

struct PngSpec {
  int width = 1, height = 1;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint8_t> rows{};  // the file's own sample layout, top row first
  std::vector<png_color> palette{};
  std::vector<uint8_t> transparency{};  // tRNS of a palette picture
};

// A PNG written with libpng's own encoder.
std::vector<uint8_t> EncodePng(const PngSpec& s);

}  // namespace vrt::test

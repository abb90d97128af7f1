// Helpers for the platform tests: catching the platform's stop, a test
// frame and reading shots back.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vrt::test {

inline PlatformStop StopOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformStop& stop) {
    return stop;
  }
  ADD_FAILURE() << "no PlatformStop thrown";
  return PlatformStop{-1, ""};
}

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Reads a PNG back as top-down RGB pixels.
inline bool ReadPng(const std::string& path, int& width, int& height, std::vector<Rgb>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.resize(static_cast<size_t>(width) * height);
  bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// A 3x2 frame: bottom row red, green, blue; top row white, black, grey. The
// rows are padded to 12 bytes and stored bottom-up, bytes blue, green, red.
inline Frame TestFrame() {
  Frame frame;
  frame.width = 3;
  frame.height = 2;
  frame.pixels = {
      0,   0,   255, 0, 255, 0, 255,  0,    0,    0xAA, 0xAA, 0xAA,  // bottom row + padding
      255, 255, 255, 0, 0,   0, 0x40, 0x50, 0x60, 0xAA, 0xAA, 0xAA,  // top row + padding
  };
  return frame;
}

// TestFrame as a shot shows it: top row first, red, green, blue.
inline std::vector<Rgb> TestFramePixels() {
  return {{255, 255, 255}, {0, 0, 0}, {0x60, 0x50, 0x40}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
}

}  // namespace vrt::test

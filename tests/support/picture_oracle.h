// Pictures as plain values for the pixel oracles of the tests: each pixel
// three ints (blue, green, red), rows top-down.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/surface.h"

namespace vrt::test {

using Bgr = std::array<int, 3>;

struct Picture {
  int width = 0, height = 0;
  std::vector<Bgr> pixels;
  Bgr& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Bgr& At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool operator==(const Picture&) const = default;
};

inline Picture PictureOf(const Surface& s) {
  Picture p{s.Width(), s.Height(), {}};
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const uint8_t* q = s.Row(y) + 3 * x;
      p.pixels.push_back({q[0], q[1], q[2]});
    }
  return p;
}

}  // namespace vrt::test

// The engine's random generator, the one of the C runtime the games were
// written for (not the system's rand): seed * 214013 + 2531011, bits 16..30.
#pragma once

#include <cstdint>

namespace vrt {

// The next value of the generator held in `seed`, 0..32767.
inline int NextRandom(uint32_t& seed) {
  seed = seed * 214013u + 2531011u;
  return static_cast<int>((seed >> 16) & 0x7FFF);
}

}  // namespace vrt

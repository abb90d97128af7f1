// Fuzz target: the input is a JPEG file, decoded by DecodeJpeg (through
// libjpeg-turbo). Any crash, sanitizer report, or a surface that is not the
// size and depth the decoder reported, is a fault.
//
// Built with -fsanitize=fuzzer as vrt_jpeg_fuzz, and linked with
// replay_main.cpp as vrt_jpeg_fuzz_replay, which runs a corpus through it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "graphics/decoders.h"

namespace {

// The size a frame header (SOF0..SOF15 but DHT, JPG and DAC) gives, or 0
// when the input holds none.
uint64_t ClaimedPixels(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 8 < size; ++i) {
    if (data[i] != 0xFF || data[i + 1] < 0xC0 || data[i + 1] > 0xCF) continue;
    if (data[i + 1] == 0xC4 || data[i + 1] == 0xC8 || data[i + 1] == 0xCC) continue;
    const uint64_t height = uint64_t{data[i + 5]} << 8 | data[i + 6];
    const uint64_t width = uint64_t{data[i + 7]} << 8 | data[i + 8];
    return width * height;
  }
  return 0;
}

}  // namespace

// Pictures above 4 M pixels are skipped: decoding them costs seconds and
// runs the same code as smaller ones (the size limit is covered by the unit
// tests).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ClaimedPixels(data, size) > (4 << 20)) return 0;
  vrt::Surface picture;
  if (!vrt::DecodeJpeg(std::span<const uint8_t>(data, size), picture)) return 0;
  if (picture.BitCount() != 24 ||
      picture.pixels.size() != static_cast<size_t>(picture.Stride() * picture.Height()))
    std::abort();
  return 0;
}

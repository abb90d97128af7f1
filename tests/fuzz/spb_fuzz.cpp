// Fuzz target: the input is an SPB stream. DecodeSpb must never read
// outside the input nor write outside its surface, whatever the stream
// holds and wherever it ends.
//
// Built with -fsanitize=fuzzer as vrt_spb_fuzz, and linked with
// replay_main.cpp as vrt_spb_fuzz_replay, which runs a corpus through it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/decoders.h"

// Pictures above 4 M pixels are skipped: only a larger allocation of the
// same code (the size limit is covered by the unit tests).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 4) {
    const uint64_t width = uint64_t{data[0]} << 8 | data[1];
    const uint64_t height = uint64_t{data[2]} << 8 | data[3];
    if (width * height > (4 << 20)) return 0;
  }
  vrt::Surface picture;
  vrt::DecodeSpb(std::span<const uint8_t>(data, size), picture);
  return 0;
}

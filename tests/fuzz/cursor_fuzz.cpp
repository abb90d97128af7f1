// Fuzz target: the input is a cursor file. ReadCursorFile must never read
// outside the input, and a picture it accepts must be whole: a size within
// the limits, four bytes for every pixel and the hot spot on the picture.
//
// Built with -fsanitize=fuzzer as vrt_cursor_fuzz, and linked with
// replay_main.cpp as vrt_cursor_fuzz_replay, which runs a corpus through it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "input/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vrt::CursorFileResult r = vrt::ReadCursorFile(std::span<const uint8_t>(data, size));
  if (r.error != vrt::CursorFileError::None) return 0;
  const vrt::PointerImage& p = r.image;
  const bool whole = p.width > 0 && p.height > 0 && p.width <= vrt::kMaxCursorSide &&
                     p.height <= vrt::kMaxCursorSide &&
                     p.rgba.size() == static_cast<size_t>(p.width) * p.height * 4 && p.hotX >= 0 &&
                     p.hotX < p.width && p.hotY >= 0 && p.hotY < p.height;
  if (!whole) std::abort();
  return 0;
}

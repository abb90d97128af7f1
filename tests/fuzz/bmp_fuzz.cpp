// Fuzz target: the input is a BMP file. DecodeBmp must never read outside
// the input nor write outside its surface, and a picture it makes must come
// back unchanged through EncodeBmp and DecodeBmp.
//
// Built with -fsanitize=fuzzer as vrt_bmp_fuzz, and linked with
// replay_main.cpp as vrt_bmp_fuzz_replay, which runs a corpus through it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "graphics/decoders.h"

namespace {

// Pictures above this are only a larger allocation of the same code: they
// are skipped so that the fuzzer spends its time on the headers and data.
// (The size limit itself is covered by the unit tests.)
constexpr uint64_t kMaxFuzzPixelBytes = 16 << 20;

bool SameSurface(const vrt::Surface& a, const vrt::Surface& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.BitCount() == b.BitCount() &&
         a.info.colorsUsed == b.info.colorsUsed && a.palette == b.palette && a.pixels == b.pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  // The information header as the decoder sees it: bytes beyond the input
  // read as 0.
  std::array<uint8_t, 40> header{};
  if (size > 14) std::copy_n(data + 14, std::min<size_t>(size - 14, header.size()), header.begin());
  const auto sizes = vrt::DibBlockSizes(header);
  if (sizes && sizes->pixelBytes > kMaxFuzzPixelBytes) return 0;
  vrt::Surface picture;
  if (!vrt::DecodeBmp(bytes, picture)) return 0;
  vrt::Surface again;
  if (!vrt::DecodeBmp(vrt::EncodeBmp(picture), again) || !SameSurface(picture, again)) std::abort();
  return 0;
}

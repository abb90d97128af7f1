// JPEG decoding through libjpeg-turbo: the picture's own pixel size and its
// rows as 24-bit blue, green, red. No colour management: the decoder's
// output is taken as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace vrt::jpeg {

// Where the decoded rows go: the first (top) row and the step in bytes from
// one row to the next (negative for a bottom-up picture). Each row takes
// width x 3 bytes.
struct RowTarget {
  uint8_t* top = nullptr;
  ptrdiff_t step = 0;
};

// Decodes `bytes`. `prepare(width, height)` is called once the size is
// known and returns where the rows go; a target without rows refuses the
// picture. False when the bytes are no JPEG the library can decode, or the
// picture was refused. A stream that ends early still gives every row (the
// library fills what is missing); a stream with more than 500 scans is
// refused (such files only serve to make decoding take for ever).
bool DecodeBgr(std::span<const uint8_t> bytes,
               const std::function<RowTarget(int width, int height)>& prepare);

}  // namespace vrt::jpeg

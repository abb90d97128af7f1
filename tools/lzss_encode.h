// The LZSS encoder of VTA entries (compression kind 2): the inverse of the
// engine's LzssDecode. Items are a 1 bit and a literal byte, or a 0 bit, an
// 8-bit window position and a 4-bit length field (length - 2, so 2 to 17
// bytes), most significant bit first; the last byte is padded with zero
// bits, which the decoder cannot complete into an item.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vrt::tools {

// A stream that LzssDecode turns back into `plain`. Greedy longest match
// over hash chains of byte pairs. Only window positions the decoder knows
// are referenced: the 239 preset spaces and bytes already written, never
// positions 239-255 before the stream has written them.
std::vector<uint8_t> LzssEncode(std::span<const uint8_t> plain);

}  // namespace vrt::tools

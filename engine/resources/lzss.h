// The LZSS decoder of VTA entries (compression kind 2), shared by its forms:
// into memory (archives.h: LzssDecode, LzssDecodeAll) and into a file.
//
// The stream is read most significant bit first. A 1 bit is followed by a
// literal byte; a 0 bit by an 8-bit window position and a 4-bit length
// field: length field + 2 bytes are copied from the window from that
// position on. Every output byte is also written to the 256-byte window at
// its write position, which starts at 239; positions 0-238 start as spaces
// (0x20), 239-255 as zeros (every decode starts afresh). An item that the
// input cannot complete ends the stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <span>

namespace vrt {

// Input from bytes in memory.
class LzssMemorySource {
 public:
  explicit LzssMemorySource(std::span<const uint8_t> bytes)
      : pos_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool Next(uint8_t& b) {
    if (pos_ == end_) return false;
    b = *pos_++;
    return true;
  }

 private:
  const uint8_t* pos_;
  const uint8_t* end_;
};

// Decodes from `in` into `out` until the stream ends or out.Put returns
// false (the output is full).
template <typename Source, typename Sink>
void LzssDecodeStream(Source& in, Sink& out) {
  uint8_t window[256];
  std::memset(window, 0x20, 239);
  std::memset(window + 239, 0, 256 - 239);
  uint8_t w = 239;
  uint32_t bits = 0;  // the unread bits, in the low `count` bits
  int count = 0;
  auto take = [&](int n, uint32_t& value) {
    while (count < n) {
      uint8_t b;
      if (!in.Next(b)) return false;
      bits = bits << 8 | b;
      count += 8;
    }
    count -= n;
    value = (bits >> count) & ((1u << n) - 1);
    return true;
  };
  for (;;) {
    uint32_t flag, value;
    if (!take(1, flag) || !take(8, value)) return;
    if (flag) {
      const auto c = static_cast<uint8_t>(value);
      window[w++] = c;
      if (!out.Put(c)) return;
      continue;
    }
    uint32_t length;
    if (!take(4, length)) return;
    auto p = static_cast<uint8_t>(value);
    // Source and destination may overlap: each byte is read after the one
    // before it was written.
    for (uint32_t j = 0; j < length + 2; ++j) {
      const uint8_t c = window[p++];
      window[w++] = c;
      if (!out.Put(c)) return;
    }
  }
}

// The file form: decodes the `storedLength` bytes at the current position
// of `in` (fewer when the file ends first) into `out`. False when writing
// failed.
bool LzssDecodeFile(std::istream& in, uint64_t storedLength, std::ostream& out);

}  // namespace vrt

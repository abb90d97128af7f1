// SPB, the engine's packed 24-bit bitmap. Bits are read most significant
// first. After the 16-bit width and height come the three colour planes
// (blue, green, red): the top-left value in 8 bits, then the other pixels
// in a serpentine walk (even rows from the top left to right, odd rows right
// to left), in groups of 4 that share one bit width: a 3-bit code k gives
// width 0 (k = 0: the running value repeats), k + 2 (1..6), or after k = 7
// one more bit, width 1 or 2. A width of 8 is the value itself; a smaller
// width is a delta m: odd m adds (m + 1) / 2, even m subtracts m / 2, with
// 8-bit wrap-around. The last group of a plane may run past the end of the
// picture: its bits are read, its extra values are dropped.
//
// Each plane is decoded in walk order into a line of values and then laid
// into the picture's rows (odd rows reversed), which keeps the inner loop
// free of row logic.
#include <algorithm>
#include <array>
#include <utility>

#include "graphics/decoders.h"

namespace vrt {
namespace {

class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

  // The next `n` bits (1..25). Past the end of the stream: 0, and ended().
  uint32_t Read(int n) {
    if (avail_ < n) {
      Refill();
      if (avail_ < n) {
        ended_ = true;
        return 0;
      }
    }
    const uint32_t value = static_cast<uint32_t>(acc_ >> (64 - n));
    acc_ <<= n;
    avail_ -= n;
    return value;
  }
  bool ended() const { return ended_; }

 private:
  // Fills the accumulator (bits kept at its top) up to at least 57 bits.
  void Refill() {
    while (avail_ <= 56 && pos_ < size_) {
      acc_ |= uint64_t{data_[pos_++]} << (56 - avail_);
      avail_ += 8;
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint64_t acc_ = 0;
  int avail_ = 0;
  bool ended_ = false;
};

// delta[w][m]: the change a w-bit delta m makes to the running value.
using DeltaTable = std::array<std::array<int8_t, 128>, 8>;
constexpr DeltaTable MakeDeltas() {
  DeltaTable t{};
  for (int w = 1; w < 8; ++w) {
    for (int m = 0; m < (1 << w); ++m) {
      t[w][m] = static_cast<int8_t>(m % 2 == 1 ? (m + 1) / 2 : -(m / 2));
    }
  }
  return t;
}
constexpr DeltaTable kDeltas = MakeDeltas();

// Bit width of a group from its code (and one more bit after code 7).
int GroupWidth(BitReader& bits) {
  const uint32_t k = bits.Read(3);
  if (k == 0) return 0;
  if (k <= 6) return static_cast<int>(k) + 2;
  return bits.Read(1) == 0 ? 1 : 2;
}

// Decodes one plane in walk order into `walk` (count + 3 values, so that a
// last group running past the end needs no test). Returns how many values
// were decoded before the stream ended (`count` when it did not).
size_t DecodePlane(BitReader& bits, std::vector<uint8_t>& walk, size_t count) {
  uint8_t v = static_cast<uint8_t>(bits.Read(8));
  if (bits.ended()) return 0;
  walk[0] = v;
  size_t i = 1;
  while (i < count) {
    const int width = GroupWidth(bits);
    if (bits.ended()) return i;
    for (int j = 0; j < 4; ++j) {
      if (width == 8) {
        v = static_cast<uint8_t>(bits.Read(8));
      } else if (width != 0) {
        v = static_cast<uint8_t>(v + kDeltas[width][bits.Read(width)]);
      }
      if (bits.ended()) return std::min(i + j, count);
      walk[i + j] = v;
    }
    i += 4;
  }
  return count;
}

// Lays the first `decoded` values of a plane's walk into byte `plane` of
// the picture's pixels.
void LayPlane(const std::vector<uint8_t>& walk, size_t decoded, int plane, Surface& out) {
  const int width = out.Width();
  for (int y = 0; y < out.Height(); ++y) {
    const size_t rowStart = static_cast<size_t>(y) * width;
    if (rowStart >= decoded) return;
    const int n = static_cast<int>(std::min<size_t>(width, decoded - rowStart));
    const uint8_t* src = walk.data() + rowStart;
    uint8_t* dst = out.Row(y) + plane;
    if (y % 2 == 0) {
      for (int x = 0; x < n; ++x) dst[3 * x] = src[x];
    } else {
      for (int x = 0; x < n; ++x) dst[3 * (width - 1 - x)] = src[x];
    }
  }
}

class BitWriter {
 public:
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

// The delta code m that moves `from` to `to`: odd m adds (m + 1) / 2, even
// m subtracts m / 2 (8-bit wrap-around).
uint32_t DeltaCode(uint8_t from, uint8_t to) {
  const int d = static_cast<int8_t>(static_cast<uint8_t>(to - from));
  return d > 0 ? static_cast<uint32_t>(2 * d - 1) : static_cast<uint32_t>(-2 * d);
}

// The narrowest width whose codes hold the group's deltas: 0 (no change),
// 1..7, or 8 (the values themselves).
int NarrowestWidth(uint8_t v, const uint8_t* values) {
  uint32_t widest = 0;
  for (int j = 0; j < 4; ++j) {
    widest = std::max(widest, DeltaCode(v, values[j]));
    v = values[j];
  }
  int width = 0;
  while (width < 8 && (widest >> width) != 0) ++width;
  return width;
}

void PutGroup(BitWriter& bits, uint8_t& v, const uint8_t* values) {
  const int width = NarrowestWidth(v, values);
  if (width == 0) {
    bits.Put(0, 3);
  } else if (width <= 2) {
    bits.Put(7, 3);
    bits.Put(static_cast<uint32_t>(width - 1), 1);
  } else {
    bits.Put(static_cast<uint32_t>(width - 2), 3);
  }
  for (int j = 0; j < 4; ++j) {
    if (width == 8) {
      bits.Put(values[j], 8);
    } else if (width != 0) {
      bits.Put(DeltaCode(v, values[j]), width);
    }
    v = values[j];
  }
}

}  // namespace

std::vector<uint8_t> EncodeSpb(const Surface& surface) {
  const int width = surface.Width(), height = surface.Height();
  if (!surface.loaded || surface.BitCount() != 24 || width > 0xFFFF || height > 0xFFFF) return {};
  BitWriter bits;
  bits.Put(static_cast<uint32_t>(width), 16);
  bits.Put(static_cast<uint32_t>(height), 16);
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<uint8_t> walk(count + 3);
  for (int plane = 0; plane < 3; ++plane) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = surface.Row(y) + plane;
      for (int i = 0; i < width; ++i) {
        const int x = y % 2 == 0 ? i : width - 1 - i;
        walk[static_cast<size_t>(y) * width + i] = row[3 * x];
      }
    }
    // The last group repeats the last value past the end.
    std::fill(walk.begin() + static_cast<ptrdiff_t>(count), walk.end(), walk[count - 1]);
    uint8_t v = walk[0];
    bits.Put(v, 8);
    for (size_t i = 1; i < count; i += 4) PutGroup(bits, v, walk.data() + i);
  }
  return bits.Take();
}

bool DecodeSpb(std::span<const uint8_t> bytes, Surface& out) {
  out = Surface{};
  BitReader bits(bytes);
  const int width = static_cast<int>(bits.Read(16));
  const int height = static_cast<int>(bits.Read(16));
  if (bits.ended() || !CreateSurface(out, width, height, 24)) {
    out = Surface{};
    return false;
  }
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<uint8_t> walk(count + 3);
  for (int plane = 0; plane < 3; ++plane) {
    const size_t decoded = DecodePlane(bits, walk, count);
    LayPlane(walk, decoded, plane, out);
    if (decoded < count) break;
  }
  return true;
}

}  // namespace vrt

#include "lzss_encode.h"

#include <algorithm>

namespace vrt::tools {
namespace {

constexpr size_t kPresetSpaces = 239;  // window positions 0-238 start as spaces
constexpr size_t kWindowBytes = 256;
constexpr size_t kMinMatch = 2;
constexpr size_t kMaxMatch = 17;

// Collects bits most significant first in an accumulator and stores whole
// bytes; the last byte is padded with zero bits.
class BitWriter {
 public:
  explicit BitWriter(size_t expectedBytes) { bytes_.reserve(expectedBytes); }
  void Put(uint32_t value, int count) {  // count <= 24
    acc_ = acc_ << count | (value & ((1u << count) - 1));
    pending_ += count;
    while (pending_ >= 8) {
      pending_ -= 8;
      bytes_.push_back(static_cast<uint8_t>(acc_ >> pending_));
    }
  }
  std::vector<uint8_t> Take() {
    if (pending_ > 0) bytes_.push_back(static_cast<uint8_t>(acc_ << (8 - pending_)));
    pending_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t acc_ = 0;
  int pending_ = 0;
};

// The text the decoder's window sees: the preset spaces, then the output.
// Index b of this text sits at window position b mod 256 (the write
// position starts at 239, right after the spaces), and a byte stays
// readable until the write 256 bytes later, so a match may start up to 256
// bytes back. Copies may overlap the bytes they write, as in the decoder.
class MatchFinder {
 public:
  explicit MatchFinder(const std::vector<uint8_t>& text)
      : text_(text), head_(1 << 16, -1), prev_(text.size(), -1) {}

  void Insert(size_t at) {
    if (at + 1 >= text_.size()) return;
    const uint32_t h = PairAt(at);
    prev_[at] = head_[h];
    head_[h] = static_cast<int64_t>(at);
  }

  struct Match {
    size_t length = 0;
    size_t from = 0;
  };
  // The longest match for the bytes at `at` (every index before it inserted).
  Match Longest(size_t at) const {
    Match best;
    if (at + 1 >= text_.size()) return best;
    const size_t most = std::min(kMaxMatch, text_.size() - at);
    for (int64_t c = head_[PairAt(at)]; c >= 0 && at - static_cast<size_t>(c) <= kWindowBytes;
         c = prev_[static_cast<size_t>(c)]) {
      const auto from = static_cast<size_t>(c);
      size_t n = 2;  // the pair matches by the chain
      while (n < most && text_[from + n] == text_[at + n]) ++n;
      if (n > best.length) best = {n, from};
      if (n == most) break;
    }
    return best;
  }

 private:
  uint32_t PairAt(size_t at) const { return uint32_t{text_[at]} << 8 | text_[at + 1]; }

  const std::vector<uint8_t>& text_;
  std::vector<int64_t> head_;  // the latest index of each byte pair
  std::vector<int64_t> prev_;  // the index before it with the same pair
};

}  // namespace

std::vector<uint8_t> LzssEncode(std::span<const uint8_t> plain) {
  std::vector<uint8_t> text(kPresetSpaces + plain.size(), 0x20);
  std::copy(plain.begin(), plain.end(), text.begin() + kPresetSpaces);
  MatchFinder finder(text);
  for (size_t b = 0; b < kPresetSpaces; ++b) finder.Insert(b);
  BitWriter bits(plain.size() * 9 / 8 + 2);
  size_t at = kPresetSpaces;
  while (at < text.size()) {
    const MatchFinder::Match match = finder.Longest(at);
    size_t length = 1;
    if (match.length >= kMinMatch) {
      length = match.length;
      // 0, the window position, the length field.
      bits.Put(static_cast<uint32_t>(match.from % kWindowBytes) << 4 |
                   static_cast<uint32_t>(length - kMinMatch),
               13);
    } else {
      bits.Put(0x100u | text[at], 9);  // 1, the byte
    }
    for (size_t k = 0; k < length; ++k) finder.Insert(at + k);
    at += length;
  }
  return bits.Take();
}

}  // namespace vrt::tools

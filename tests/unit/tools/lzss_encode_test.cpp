// The LZSS encoder against the engine's decoder, and against a decoder that
// fills the window positions the format leaves unset with other bytes: a
// stream must never depend on them.
#include "lzss_encode.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "resources/archives.h"

namespace vrt::tools {
namespace {

using Bytes = std::vector<uint8_t>;

// The format's decoder, written plainly, with window positions 239-255
// preset to `unset`.
Bytes PlainDecode(const Bytes& stream, uint8_t unset) {
  std::array<uint8_t, 256> window;
  window.fill(0x20);
  for (int i = 239; i < 256; ++i) window[i] = unset;
  uint8_t w = 239;
  size_t bit = 0;
  auto read = [&](int n, uint32_t& v) {
    if (bit + n > stream.size() * 8) return false;
    v = 0;
    for (int i = 0; i < n; ++i, ++bit) v = v << 1 | (stream[bit / 8] >> (7 - bit % 8) & 1);
    return true;
  };
  Bytes out;
  uint32_t flag, value, length;
  while (read(1, flag) && read(8, value)) {
    if (flag) {
      out.push_back(static_cast<uint8_t>(value));
      window[w++] = static_cast<uint8_t>(value);
      continue;
    }
    if (!read(4, length)) break;
    for (uint32_t j = 0; j < length + 2; ++j) {
      const uint8_t c = window[static_cast<uint8_t>(value + j)];
      out.push_back(c);
      window[w++] = c;
    }
  }
  return out;
}

Bytes Random(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng() % alphabet);
  return out;
}

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

struct Case {
  const char* what;
  Bytes plain;
};

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"two equal bytes", {7, 7}},
      {"random bytes", Random(20000, 1)},
      {"a small alphabet", Random(20000, 2, 3)},
      {"all zero (the unset positions' value in the engine)", Bytes(5000, 0)},
      {"all spaces (the preset window)", Bytes(600, 0x20)},
      {"all 0xFF", Bytes(4097, 0xFF)},
      {"a repeated sentence", {}},
      {"repeats 256 and 257 bytes back", {}},
      {"runs of every length", {}},
  };
  for (int i = 0; i < 50; ++i) {
    const Bytes line = Text("The quick brown fox jumps over the lazy dog. ");
    cases[8].plain.insert(cases[8].plain.end(), line.begin(), line.end());
  }
  // A block of noise, then copies of it exactly at the window's reach and
  // one byte beyond it.
  const Bytes block = Random(256, 3);
  for (int r = 0; r < 3; ++r)
    cases[9].plain.insert(cases[9].plain.end(), block.begin(), block.end());
  cases[9].plain.push_back(0x99);
  cases[9].plain.insert(cases[9].plain.end(), block.begin(), block.end());
  for (int n = 1; n <= 40; ++n)
    cases[10].plain.insert(cases[10].plain.end(), n, static_cast<uint8_t>(n));
  return cases;
}

TEST(LzssEncode, RoundTripsThroughTheEnginesDecoderWithoutTheUnsetWindowPositions) {
  for (const Case& c : Cases()) {
    const Bytes stream = LzssEncode(c.plain);
    Bytes all;
    LzssDecodeAll(stream, all);
    EXPECT_EQ(all, c.plain) << c.what;
    // The form the image loader uses: a buffer of the stated length.
    Bytes sized(c.plain.size());
    EXPECT_EQ(LzssDecode(stream, sized), c.plain.size()) << c.what;
    EXPECT_EQ(sized, c.plain) << c.what;
    EXPECT_EQ(PlainDecode(stream, 0x00), c.plain) << c.what;
    EXPECT_EQ(PlainDecode(stream, 0xA5), c.plain) << c.what;
  }
}

TEST(LzssEncode, FindsTheMatchesTheWindowOffers) {
  // 17 bytes (the longest copy) per 13-bit reference.
  EXPECT_LE(LzssEncode(Bytes(17 * 1000, 'x')).size(), 1000u * 13 / 8 + 4);
  // Spaces are in the window before anything is written: one reference.
  EXPECT_EQ(LzssEncode(Bytes(17, ' ')).size(), 2u);
  // The noise block copied 256 bytes back costs references, not literals.
  const Bytes block = Random(256, 4);
  Bytes twice = block;
  twice.insert(twice.end(), block.begin(), block.end());
  EXPECT_LE(LzssEncode(twice).size(), (256 * 9 + 16 * 13) / 8 + 2);
  // Noise costs at most a literal per byte.
  EXPECT_LE(LzssEncode(Random(8000, 5)).size(), 8000u * 9 / 8 + 1);
}

TEST(LzssEncode, HandlesAMegabyteOfRunsAndText) {
  Bytes plain;
  std::mt19937 rng(6);
  while (plain.size() < (1u << 20)) {
    plain.insert(plain.end(), rng() % 300, static_cast<uint8_t>(rng() % 4));
    const Bytes noise = Random(rng() % 100, rng(), 16);
    plain.insert(plain.end(), noise.begin(), noise.end());
  }
  Bytes back;
  LzssDecodeAll(LzssEncode(plain), back);
  EXPECT_EQ(back, plain);
}

}  // namespace
}  // namespace vrt::tools

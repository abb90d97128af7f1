// SPB decoding against a plain decoder written from the format's rules
// (one pixel at a time, walking the serpentine path directly), on seeded
// random streams, and hand-made streams for the codes that matter.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "graphics/decoders.h"

namespace vrt {
namespace {

using Bytes = std::vector<uint8_t>;

class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  size_t used_ = 0;
};

// The plain decoder: a complete stream only (every read lies inside it).
// Pixels as [y][x][plane], y from the top.
std::vector<uint8_t> ReferenceDecode(const Bytes& bytes, int& width, int& height) {
  size_t bit = 0;
  auto read = [&](int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) v = v << 1 | ((bytes.at(bit / 8) >> (7 - bit % 8)) & 1);
    return v;
  };
  width = static_cast<int>(read(16));
  height = static_cast<int>(read(16));
  std::vector<std::pair<int, int>> walk;  // (x, y) after the first pixel
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < width; ++i) {
      const int x = y % 2 == 0 ? i : width - 1 - i;
      if (x != 0 || y != 0) walk.emplace_back(x, y);
    }
  }
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
  auto at = [&](int x, int y, int c) -> uint8_t& { return out[(size_t(y) * width + x) * 3 + c]; };
  for (int c = 0; c < 3; ++c) {
    int v = static_cast<int>(read(8));
    at(0, 0, c) = static_cast<uint8_t>(v);
    for (size_t next = 0; next < walk.size();) {
      const uint32_t k = read(3);
      const int w = k == 0 ? 0 : k <= 6 ? static_cast<int>(k) + 2 : read(1) == 0 ? 1 : 2;
      for (int j = 0; j < 4; ++j, ++next) {
        if (w == 8) {
          v = static_cast<int>(read(8));
        } else if (w > 0) {
          const int m = static_cast<int>(read(w));
          v = m % 2 == 1 ? v + (m + 1) / 2 : v - m / 2;
          v &= 0xFF;
        }
        if (next < walk.size())
          at(walk[next].first, walk[next].second, c) = static_cast<uint8_t>(v);
      }
    }
  }
  return out;
}

// The surface's pixels as [y][x][plane], y from the top.
std::vector<uint8_t> TopDown(const Surface& s) {
  std::vector<uint8_t> out;
  for (int y = 0; y < s.Height(); ++y) out.insert(out.end(), s.Row(y), s.Row(y) + s.Width() * 3);
  return out;
}

// A picture's header, then for each plane its first value and groups.
BitWriter Header(int width, int height) {
  BitWriter w;
  w.Put(static_cast<uint32_t>(width), 16);
  w.Put(static_cast<uint32_t>(height), 16);
  return w;
}

TEST(Spb, MatchesThePlainDecoderOnRandomStreams) {
  std::mt19937 rng(2024);
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 7},  {7, 1},   {2, 2},   {3, 5},
                                       {5, 3}, {16, 9}, {33, 17}, {64, 64}, {101, 3}};
  for (const auto& [width, height] : sizes) {
    for (int round = 0; round < 5; ++round) {
      // More bytes than any picture of this size can read.
      const size_t pixels = size_t(width) * height;
      Bytes stream = Header(width, height).bytes();
      const size_t body = 3 * (1 + (pixels / 4 + 1) * 5) + 8;
      for (size_t i = 0; i < body; ++i) stream.push_back(static_cast<uint8_t>(rng()));
      int w = 0, h = 0;
      const auto expected = ReferenceDecode(stream, w, h);
      Surface s;
      ASSERT_TRUE(DecodeSpb(stream, s));
      ASSERT_EQ(s.Width(), width);
      ASSERT_EQ(s.Height(), height);
      EXPECT_EQ(s.BitCount(), 24);
      EXPECT_EQ(TopDown(s), expected) << width << "x" << height << " round " << round;
    }
  }
}

TEST(Spb, CodeZeroRepeatsTheRunningValueForFourPixels) {
  BitWriter w = Header(5, 1);
  for (int plane = 0; plane < 3; ++plane) {
    w.Put(100 + plane, 8);
    w.Put(0, 3);
  }
  Surface s;
  ASSERT_TRUE(DecodeSpb(w.bytes(), s));
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(s.Row(0)[3 * x], 100) << x;
    EXPECT_EQ(s.Row(0)[3 * x + 1], 101) << x;
    EXPECT_EQ(s.Row(0)[3 * x + 2], 102) << x;
  }
}

TEST(Spb, CodeSevenThenOneReadsTwoBitDeltas) {
  // From 10: m = 1 adds 1, 3 adds 2, 2 subtracts 1, 0 keeps.
  BitWriter w = Header(5, 1);
  w.Put(10, 8);
  w.Put(7, 3);
  w.Put(1, 1);
  for (uint32_t m : {1, 3, 2, 0}) w.Put(m, 2);
  // Code 7 then 0: one-bit deltas (1 adds 1, 0 keeps); code 1: 3 bits,
  // where 6 subtracts 3 with wrap-around below 0.
  w.Put(0, 8);
  w.Put(7, 3);
  w.Put(0, 1);
  for (uint32_t m : {1, 0, 1, 1}) w.Put(m, 1);
  w.Put(1, 8);
  w.Put(1, 3);
  for (uint32_t m : {6, 1, 7, 4}) w.Put(m, 3);
  Surface s;
  ASSERT_TRUE(DecodeSpb(w.bytes(), s));
  const uint8_t blue[] = {10, 11, 13, 12, 12};
  const uint8_t green[] = {0, 1, 1, 2, 3};
  const uint8_t red[] = {1, 254, 255, 3, 1};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(s.Row(0)[3 * x], blue[x]) << x;
    EXPECT_EQ(s.Row(0)[3 * x + 1], green[x]) << x;
    EXPECT_EQ(s.Row(0)[3 * x + 2], red[x]) << x;
  }
}

TEST(Spb, SerpentineWalkAndAGroupRunningPastTheEnd) {
  // 3 x 2: the walk is (1,0) (2,0) (2,1) (1,1) (0,1). Code 6 (8-bit values):
  // the second group's last three values lie beyond the picture; their bits
  // are read all the same, so the next plane starts after them.
  BitWriter w = Header(3, 2);
  for (int plane = 0; plane < 3; ++plane) {
    w.Put(10 * plane, 8);
    for (int group = 0; group < 2; ++group) {
      w.Put(6, 3);
      for (int j = 0; j < 4; ++j) w.Put(static_cast<uint32_t>(10 * plane + 1 + 4 * group + j), 8);
    }
  }
  Surface s;
  ASSERT_TRUE(DecodeSpb(w.bytes(), s));
  const int order[2][3] = {{0, 1, 2}, {5, 4, 3}};  // walk index of (x, y)
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      for (int plane = 0; plane < 3; ++plane)
        EXPECT_EQ(s.Row(y)[3 * x + plane], 10 * plane + order[y][x])
            << x << "," << y << " " << plane;
    }
  }
}

TEST(Spb, AStreamThatEndsEarlyLeavesTheRestBlack) {
  // 4 x 1, each plane: 8 bits, code 6, four 8-bit values (43 bits). Cut at
  // 96 bits: blue is whole, green has its first two values, red none.
  BitWriter w = Header(4, 1);
  for (int plane = 0; plane < 3; ++plane) {
    w.Put(50, 8);
    w.Put(6, 3);
    for (uint32_t v : {60, 70, 80, 90}) w.Put(v, 8);
  }
  Bytes cut(w.bytes().begin(), w.bytes().begin() + 12);
  Surface s;
  ASSERT_TRUE(DecodeSpb(cut, s));
  const uint8_t expected[] = {50, 50, 0, 60, 60, 0, 70, 0, 0, 80, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s.Row(0)[i], expected[i]) << i;
}

TEST(Spb, NoSurfaceForAnEmptySizeATooLargeSizeOrNoHeader) {
  const std::pair<int, int> refused[] = {{0, 5}, {5, 0}, {65535, 65535}, {8193, 8192}};
  for (const auto& [width, height] : refused) {
    Surface s;
    EXPECT_FALSE(DecodeSpb(Header(width, height).bytes(), s)) << width << "x" << height;
    EXPECT_FALSE(s.loaded);
  }
  Surface s;
  EXPECT_FALSE(DecodeSpb(Bytes{0, 4, 0}, s));
  // A header alone gives a black picture.
  ASSERT_TRUE(DecodeSpb(Header(2, 2).bytes(), s));
  EXPECT_EQ(s.pixels, Bytes(16, 0));
}

TEST(SpbEncode, RoundTripsEveryKindOfPicture) {
  std::mt19937 rng(99);
  struct Case {
    const char* what;
    int width, height;
    int noise;  // 0: flat; small: gradients; 256: anything
  };
  const Case cases[] = {{"flat", 9, 4, 0},        {"gentle", 31, 7, 3},
                        {"rough", 17, 9, 40},     {"noise", 13, 13, 256},
                        {"one pixel", 1, 1, 256}, {"one column", 1, 9, 256}};
  for (const Case& c : cases) {
    Surface s;
    ASSERT_TRUE(CreateSurface(s, c.width, c.height, 24));
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width * 3; ++x) {
        const int base = c.noise == 256 ? static_cast<int>(rng()) : x * 5 + y * 3;
        const int jitter = c.noise > 0 && c.noise < 256 ? static_cast<int>(rng() % c.noise) : 0;
        s.Row(y)[x] = static_cast<uint8_t>(c.noise == 0 ? 77 : base + jitter);
      }
    }
    Surface back;
    ASSERT_TRUE(DecodeSpb(EncodeSpb(s), back)) << c.what;
    EXPECT_EQ(back.pixels, s.pixels) << c.what;
  }
  // A flat picture is three first values and one code 0 per group.
  Surface flat;
  ASSERT_TRUE(CreateSurface(flat, 5, 1, 24));
  EXPECT_EQ(EncodeSpb(flat).size(), 4u + 5);  // 32 bits, then 3 x (8 + 3) bits
  Surface palette;
  ASSERT_TRUE(CreateSurface(palette, 5, 1, 8));
  EXPECT_TRUE(EncodeSpb(palette).empty());
}

}  // namespace
}  // namespace vrt

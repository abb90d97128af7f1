// Cursor files built in code: every colour depth with its mask, the choice
// among several pictures, the hot spot, and the files that are refused.
#include "input/cursor_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vrt {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v little-endian, low byte first: Put16(b, 0x1234) appends 0x34 then
// 0x12, and any bits above 16 are dropped.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Little-endian 32 bits as two halves, the low half first, so 0x00102030 becomes 30 20 10 00.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Fields in the order At reads the four bytes of a PointerImage pixel.
struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// A bitmap picture as a cursor file holds it: information header, palette
// (1, 4, 8 bits: entry i is (i * 40, 255 - i * 40, i), as B, G, R), colour
// rows and mask rows, both bottom-up. `colour` gives a palette index, or
// 0xAARRGGBB for 24 and 32 bits; `masked` the mask bit.
Bytes Picture(int w, int h, int bits, const std::function<uint32_t(int, int)>& colour,
              const std::function<bool(int, int)>& masked) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(w));
  // The stored height covers the colour rows and the mask rows together, so h = 5 is written as
  // 10; the "odd double height" case breaks exactly this.
  Put32(b, static_cast<uint32_t>(2 * h));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  // Six zero fields follow the bit count; the first is the compression, at header offset 16, which
  // the "compressed picture" case sets to 1.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  if (bits <= 8) {
    // Each entry is pushed as i, then 255 - i * 40, then i * 40, then a zero byte, i.e. blue,
    // green, red, reserved; for 8 bits the casts wrap, so i = 7 gives red 24 and green 231, just
    // as PaletteColour computes.
    for (int i = 0; i < (1 << bits); ++i) {
      b.push_back(static_cast<uint8_t>(i));
      b.push_back(static_cast<uint8_t>(255 - i * 40));
      b.push_back(static_cast<uint8_t>(i * 40));
      b.push_back(0);
    }
  }
  // Rows are padded to whole 32-bit words: w = 9 at 4 bits is 36 bits, rounded to 64, so 8 bytes;
  // at 24 bits it is 216 bits, so 28 bytes.
  const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  // Bottom-up: the first row written is y = h - 1, which is why the reader must flip rows to give
  // a top-down image.
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(stride, 0);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = colour(x, y);
      // 0xAARRGGBB lands as B, G, R and, only at 32 bits, A.
      if (bits >= 24) {
        const size_t at = static_cast<size_t>(x) * (bits / 8);
        row[at] = static_cast<uint8_t>(v);
        row[at + 1] = static_cast<uint8_t>(v >> 8);
        row[at + 2] = static_cast<uint8_t>(v >> 16);
        if (bits == 32) row[at + 3] = static_cast<uint8_t>(v >> 24);
      } else {
        // Packed pixels fill each byte from its high bits: at 4 bits x = 0 shifts by 4 into the
        // high nibble and x = 1 by 0 into the low one; v must already fit in `bits`, which the
        // callers' modulo guarantees.
        const int bit = x * bits;
        row[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  // One mask bit per pixel, high bit first, padded the same way: w = 9 needs 4 bytes.
  const size_t maskStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(maskStride, 0);
    for (int x = 0; x < w; ++x)
      if (masked(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

struct Entry {
  int w, h, hotX, hotY;
  Bytes data;
};

// The file is a 6-byte header (zero, type, count), one 16-byte directory entry per picture, then
// the pictures in the same order; type 2 is what the reader accepts, while the test passes 1 to
// get NotACursor.
Bytes CursorFile(const std::vector<Entry>& entries, uint32_t type = 2) {
  Bytes b;
  Put16(b, 0);
  Put16(b, type);
  Put16(b, static_cast<uint32_t>(entries.size()));
  // The first picture starts right after the directory: 6 + 16 = 22 for one entry, the `info`
  // offset used in the refusal cases.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    // Width and height take one byte each in the directory, followed by two zero bytes.
    b.push_back(static_cast<uint8_t>(e.w));
    b.push_back(static_cast<uint8_t>(e.h));
    b.push_back(0);
    b.push_back(0);
    Put16(b, static_cast<uint32_t>(e.hotX));
    Put16(b, static_cast<uint32_t>(e.hotY));
    Put32(b, static_cast<uint32_t>(e.data.size()));
    // The offset sits at entry byte 12, i.e. file byte 18 for the first entry; setting its low
    // byte from 22 to 0xF0 pushes the picture past the end of the file.
    Put32(b, offset);
    offset += static_cast<uint32_t>(e.data.size());
  }
  for (const Entry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}

// The decoded image is top-down RGBA, 4 bytes per pixel, with no row padding.
Rgba At(const PointerImage& p, int x, int y) {
  const uint8_t* q = p.rgba.data() + (static_cast<size_t>(y) * p.width + x) * 4;
  return {q[0], q[1], q[2], q[3]};
}

CursorFileResult Read(const Bytes& b) {
  return ReadCursorFile(std::span<const uint8_t>(b));
}

// The palette colour of index i as RGBA.
Rgba PaletteColour(uint32_t i) {
  return {static_cast<uint8_t>(i * 40), static_cast<uint8_t>(255 - i * 40), static_cast<uint8_t>(i),
          255};
}

TEST(CursorFile, EveryDepthReadsItsColoursAndMaskTopDown) {
  // Colours differ per row and column, so a flipped or shifted row shows.
  auto index = [](int bits) {
    // x + 2 * y changes along both axes, and the modulo keeps the index within the palette at each
    // depth.
    return [bits](int x, int y) { return static_cast<uint32_t>(x + 2 * y) % (1u << bits); };
  };
  // Red is x * 20 and green y * 30, at most 160 and 120 for 9 x 5, blue 7 and alpha 0; with all
  // alphas zero the 32-bit case has to fall back to the mask.
  auto rgb = [](int x, int y) { return 0x00000000u | (x * 20u) << 16 | (y * 30u) << 8 | 7u; };
  auto masked = [](int x, int y) { return x == 1 && y == 0; };
  struct Case {
    const char* name;
    int bits;
    std::function<uint32_t(int, int)> colour;
    std::function<Rgba(int, int)> expected;
  } cases[] = {
      {"1 bit", 1, index(1), [&](int x, int y) { return PaletteColour((x + 2 * y) % 2); }},
      {"4 bits", 4, index(4), [&](int x, int y) { return PaletteColour((x + 2 * y) % 16); }},
      {"8 bits", 8, index(8), [&](int x, int y) { return PaletteColour((x + 2 * y) % 256); }},
      {"24 bits", 24, rgb,
       [](int x, int y) {
         return Rgba{static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30), 7, 255};
       }},
      {"32 bits without alpha take the mask", 32, rgb,
       [](int x, int y) {
         return Rgba{static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30), 7, 255};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A width of 9 is not a multiple of 8 or 32, so every depth needs padding in both its colour
    // rows and its mask rows.
    const int w = 9, h = 5;
    const CursorFileResult r =
        Read(CursorFile({{w, h, 2, 3, Picture(w, h, c.bits, c.colour, masked)}}));
    ASSERT_EQ(r.error, CursorFileError::None);
    ASSERT_EQ(r.image.width, w);
    ASSERT_EQ(r.image.height, h);
    EXPECT_EQ(r.image.hotX, 2);
    EXPECT_EQ(r.image.hotY, 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (masked(x, y)) continue;
        ASSERT_EQ(At(r.image, x, y), c.expected(x, y)) << x << "," << y;
      }
    // The masked pixel is transparent, or black where it has a colour.
    const Rgba m = At(r.image, 1, 0);
    const Rgba plain = c.expected(1, 0);
    const bool coloured = (plain.r | plain.g | plain.b) != 0;
    EXPECT_EQ(m, (Rgba{0, 0, 0, static_cast<uint8_t>(coloured ? 255 : 0)}));
  }
}

// Alpha is x * 60, so column 0 is fully transparent yet keeps its colour, and column 3 has 180
// even though every mask bit is set.
TEST(CursorFile, ThirtyTwoBitsWithAlphaKeepTheirAlphaAndIgnoreTheMask) {
  auto colour = [](int x, int y) {
    return (x * 60u) << 24 | 0x00102030u | static_cast<uint32_t>(y);
  };
  const CursorFileResult r =
      Read(CursorFile({{4, 2, 0, 0, Picture(4, 2, 32, colour, [](int, int) { return true; })}}));
  ASSERT_EQ(r.error, CursorFileError::None);
  EXPECT_EQ(At(r.image, 0, 0), (Rgba{0x10, 0x20, 0x30, 0}));
  EXPECT_EQ(At(r.image, 3, 1), (Rgba{0x10, 0x20, 0x31, 180}));
}

TEST(CursorFile, ThePictureClosestToThirtyTwoIsShown) {
  auto solid = [](uint32_t v) { return [v](int, int) { return v; }; };
  auto none = [](int, int) { return false; };
  // Three sizes, each with its own colour and hot spot, so width, hot spot and the green pixel
  // together show which picture was picked.
  const Bytes file = CursorFile({{16, 16, 1, 1, Picture(16, 16, 24, solid(0x0000FF), none)},
                                 {32, 32, 5, 6, Picture(32, 32, 24, solid(0x00FF00), none)},
                                 {48, 48, 7, 7, Picture(48, 48, 24, solid(0xFF0000), none)}});
  const CursorFileResult r = Read(file);
  ASSERT_EQ(r.error, CursorFileError::None);
  EXPECT_EQ(r.image.width, 32);
  EXPECT_EQ(r.image.hotX, 5);
  EXPECT_EQ(r.image.hotY, 6);
  EXPECT_EQ(At(r.image, 31, 31), (Rgba{0, 255, 0, 255}));
}

// (100, 9) on an 8 x 4 picture becomes the last column and row, (7, 3).
TEST(CursorFile, AHotSpotOffThePictureMovesToItsEdge) {
  const CursorFileResult r = Read(
      CursorFile({{8, 4, 100, 9,
                   Picture(
                       8, 4, 24, [](int, int) { return 0u; }, [](int, int) { return false; })}}));
  ASSERT_EQ(r.error, CursorFileError::None);
  EXPECT_EQ(r.image.hotX, 7);
  EXPECT_EQ(r.image.hotY, 3);
}

TEST(CursorFile, DamagedAndForeignFilesAreRefused) {
  auto zero = [](int, int) { return 0u; };
  auto none = [](int, int) { return false; };
  const Bytes good = CursorFile({{8, 8, 0, 0, Picture(8, 8, 8, zero, none)}});
  auto with = [&](size_t at, uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  Bytes truncated = good;
  truncated.resize(good.size() - 1);
  Bytes png =
      CursorFile({{16, 16, 0, 0, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}}});
  // The length is given explicitly because the string holds zero bytes.
  const std::string ani("RIFF\x10\0\0\0ACONanih", 16);
  // The RIFF-based cases below patch bytes at info + n: 16 is the compression, 14 the bit count, 8
  // the height's low byte (16 becomes 15), 5 the width's second byte (8 becomes 520), and 0 the
  // header size.
  const size_t info = 6 + 16;  // where the picture's header starts
  struct Case {
    const char* name;
    Bytes bytes;
    CursorFileError error;
  } cases[] = {
      {"empty", {}, CursorFileError::NotACursor},
      {"an icon, not a cursor", CursorFile({{8, 8, 0, 0, Picture(8, 8, 8, zero, none)}}, 1),
       CursorFileError::NotACursor},
      {"an animated cursor", Bytes(ani.begin(), ani.end()), CursorFileError::Animated},
      {"a PNG picture", png, CursorFileError::PngPicture},
      {"no pictures", CursorFile({}), CursorFileError::Damaged},
      {"the mask cut short", truncated, CursorFileError::Damaged},
      {"the picture beyond the file", with(6 + 12, 0xF0), CursorFileError::Damaged},
      {"a compressed picture", with(info + 16, 1), CursorFileError::Damaged},
      {"16 bits", with(info + 14, 16), CursorFileError::Damaged},
      {"an odd double height", with(info + 8, 15), CursorFileError::Damaged},
      {"wider than 256", with(info + 5, 0x02), CursorFileError::Damaged},
      {"a header shorter than 40 bytes", with(info, 12), CursorFileError::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.bytes).error, c.error);
  }
}

}  // namespace
}  // namespace vrt

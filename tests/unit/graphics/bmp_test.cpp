// BMP reading and writing: the stride rule, bottom-up rows, palettes kept
// 8-bit, the header rules of written files, the size limit and damaged
// files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "graphics/decoders.h"
#include "graphics/image_files.h"
#include "support/game_fixture.h"

namespace vrt {
namespace {

using Bytes = std::vector<uint8_t>;

void PutLe(Bytes& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
uint32_t GetLe(const Bytes& in, size_t at, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t{in.at(at + i)} << (8 * i);
  return v;
}

struct BmpSpec {
  int32_t width = 1, height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  Bytes palette{};  // written as given, right after the headers
  Bytes pixels{};   // written as given, right after the palette
};

// A BMP file written byte by byte, as other programs write them (the data
// offset and file size fields are filled, though the reader ignores them).
Bytes MakeBmp(const BmpSpec& s) {
  Bytes out{'B', 'M'};
  const uint32_t offset = 54 + static_cast<uint32_t>(s.palette.size());
  PutLe(out, offset + static_cast<uint32_t>(s.pixels.size()), 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<uint32_t>(s.width), 4);
  PutLe(out, static_cast<uint32_t>(s.height), 4);
  PutLe(out, 1, 2);
  PutLe(out, s.bits, 2);
  PutLe(out, s.compression, 4);
  PutLe(out, 0, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, s.colorsUsed, 4);
  PutLe(out, 0, 4);
  out.insert(out.end(), s.palette.begin(), s.palette.end());
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  return out;
}

Bytes Sequence(size_t n, uint8_t start = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + i);
  return b;
}

TEST(BmpRead, Width3RowsTake12BytesAndTheFilesFirstRowIsTheBottom) {
  // Two rows of 3 pixels: 9 bytes of pixels and 3 of padding each.
  BmpSpec spec{.width = 3, .height = 2, .pixels = Sequence(24)};
  Surface s;
  ASSERT_TRUE(DecodeBmp(MakeBmp(spec), s));
  EXPECT_EQ(s.Stride(), 12);
  EXPECT_EQ(s.info.imageSize, 24u);
  ASSERT_EQ(s.pixels.size(), 24u);
  EXPECT_EQ(s.pixels, spec.pixels);
  // The file's first row is the bottom row of the picture.
  EXPECT_EQ(s.Row(1), s.pixels.data());
  EXPECT_EQ(s.Row(1)[0], 1);
  EXPECT_EQ(s.Row(0)[0], 13);
  EXPECT_EQ(s.Row(0)[8], 21);  // the last pixel's red byte of the top row
}

TEST(BmpRead, StrideOfEveryDepth) {
  struct Case {
    int bits, width;
    int64_t stride;
  };
  const Case cases[] = {{1, 1, 4},  {1, 33, 8}, {4, 9, 8},   {8, 3, 4},   {8, 5, 8},
                        {16, 3, 8}, {24, 1, 4}, {24, 4, 12}, {24, 5, 16}, {32, 3, 12}};
  for (const Case& c : cases) {
    BmpSpec spec{.width = c.width, .height = 1, .bits = static_cast<uint16_t>(c.bits)};
    Surface s;
    ASSERT_TRUE(DecodeBmp(MakeBmp(spec), s)) << c.bits << " " << c.width;
    EXPECT_EQ(s.Stride(), c.stride) << c.bits << " " << c.width;
    EXPECT_EQ(s.pixels.size(), static_cast<size_t>(c.stride)) << c.bits << " " << c.width;
  }
}

TEST(BmpRead, EightBitWith16ColoursUsedHas256EntriesOfWhich16AreRead) {
  BmpSpec spec{.width = 4, .height = 1, .bits = 8, .colorsUsed = 16};
  spec.palette = Sequence(16 * 4, 10);
  spec.pixels = {0, 5, 15, 3};
  Surface s;
  ASSERT_TRUE(DecodeBmp(MakeBmp(spec), s));
  EXPECT_EQ(s.BitCount(), 8);
  EXPECT_EQ(s.info.colorsUsed, 16u);
  ASSERT_EQ(s.palette.size(), 256u * 4);
  EXPECT_TRUE(std::equal(spec.palette.begin(), spec.palette.end(), s.palette.begin()));
  for (size_t i = 64; i < s.palette.size(); ++i) ASSERT_EQ(s.palette[i], 0) << i;
  // The pixels follow the 16 entries, not 256.
  EXPECT_EQ((Bytes{s.pixels.begin(), s.pixels.begin() + 4}), spec.pixels);
}

TEST(BmpRead, PaletteCountsOfTheDepths) {
  struct Case {
    uint16_t bits;
    size_t entries;
  };
  for (const Case& c :
       {Case{1, 2}, Case{4, 16}, Case{8, 256}, Case{16, 0}, Case{24, 0}, Case{32, 0}}) {
    BmpSpec spec{.bits = c.bits};
    spec.palette = Sequence(c.entries * 4);
    spec.pixels = Bytes(4, 0xAB);
    Surface s;
    ASSERT_TRUE(DecodeBmp(MakeBmp(spec), s)) << c.bits;
    EXPECT_EQ(s.palette, spec.palette) << c.bits;
    EXPECT_EQ(s.pixels, spec.pixels) << c.bits;  // read right after that many entries
  }
}

// A header that claims more palette entries than the depth has: the picture
// keeps the depth's count, and its pixels are read after all the entries
// the file holds.
TEST(BmpRead, ColoursUsedBeyondTheDepthAreSkippedNotStored) {
  BmpSpec spec{.width = 4, .height = 1, .bits = 8, .colorsUsed = 300};
  spec.palette = Bytes(300 * 4, 0x11);
  spec.pixels = {1, 2, 3, 4};
  Surface s;
  ASSERT_TRUE(DecodeBmp(MakeBmp(spec), s));
  EXPECT_EQ(s.palette.size(), 1024u);
  EXPECT_EQ(s.info.colorsUsed, 256u);
  EXPECT_EQ(s.pixels, spec.pixels);

  // A 24-bit picture with colours used skips them the same way.
  BmpSpec rgb{.width = 1, .height = 1, .bits = 24, .colorsUsed = 2};
  rgb.palette = Bytes(8, 0x22);
  rgb.pixels = {7, 8, 9, 0};
  ASSERT_TRUE(DecodeBmp(MakeBmp(rgb), s));
  EXPECT_TRUE(s.palette.empty());
  EXPECT_EQ(s.info.colorsUsed, 0u);
  EXPECT_EQ(s.pixels, rgb.pixels);
}

TEST(BmpRead, CompressedPicturesKeepBlackPixels) {
  BmpSpec spec{.width = 2, .height = 2, .bits = 8, .compression = 1};
  spec.palette = Bytes(1024, 0x40);
  spec.pixels = Bytes(8, 0x55);
  Surface s;
  ASSERT_TRUE(DecodeBmp(MakeBmp(spec), s));
  EXPECT_EQ(s.palette[0], 0x40);
  EXPECT_EQ(s.pixels, Bytes(8, 0));
}

TEST(BmpRead, MissingBytesStayBlack) {
  BmpSpec spec{.width = 2, .height = 2, .pixels = Sequence(16)};
  Bytes file = MakeBmp(spec);
  file.resize(file.size() - 6);  // the top row loses its last pixel and padding
  Surface s;
  ASSERT_TRUE(DecodeBmp(file, s));
  Bytes expected = spec.pixels;
  std::fill(expected.end() - 6, expected.end(), 0);
  EXPECT_EQ(s.pixels, expected);

  // Cut inside the palette: the rest of the palette and every pixel black.
  BmpSpec pal{.width = 2, .height = 1, .bits = 8};
  pal.palette = Bytes(1024, 0x33);
  pal.pixels = {1, 2, 0, 0};
  Bytes cut = MakeBmp(pal);
  cut.resize(54 + 10);
  ASSERT_TRUE(DecodeBmp(cut, s));
  EXPECT_EQ(s.palette[9], 0x33);
  EXPECT_EQ(s.palette[10], 0);
  EXPECT_EQ(s.pixels, Bytes(4, 0));
}

TEST(BmpRead, HeadersThatMakeNoSurfaceAreRefused) {
  struct Case {
    const char* what;
    int32_t width, height;
    uint16_t bits;
  };
  const Case cases[] = {
      {"60,000 x 60,000 pixels", 60000, 60000, 24},
      {"just above the limit", 8193, 8192, 24},
      {"zero width", 0, 10, 24},
      {"top-down rows", 10, -10, 24},
      {"unknown depth", 10, 10, 7},
      {"no depth", 10, 10, 0},
      // Sizes whose byte counts do not fit 64 bits.
      {"largest width and height", INT32_MAX, INT32_MAX, 32},
      {"largest width, two rows", INT32_MAX, 2, 24},
  };
  for (const Case& c : cases) {
    BmpSpec spec{.width = c.width, .height = c.height, .bits = c.bits, .pixels = Bytes(64, 1)};
    Surface s;
    s.loaded = true;
    EXPECT_FALSE(DecodeBmp(MakeBmp(spec), s)) << c.what;
    EXPECT_FALSE(s.loaded) << c.what;
    EXPECT_TRUE(s.pixels.empty()) << c.what;
    EXPECT_EQ(BmpBytesNeeded(MakeBmp(spec)), 0u) << c.what;
  }
  Surface s;
  EXPECT_FALSE(DecodeBmp({}, s));
  EXPECT_FALSE(DecodeBmp(Bytes{'B', 'M', 0, 0}, s));
  EXPECT_FALSE(CreateSurface(s, INT32_MAX, INT32_MAX, 32));
  EXPECT_FALSE(CreateSurface(s, 10, 10, 64));
}

TEST(BmpRead, LargestPictureWithinTheLimitIsMade) {
  // 8192 x 8192 at 4 bytes a pixel is exactly the limit; a file that holds
  // only its headers gives an all-black picture.
  BmpSpec spec{.width = 8192, .height = 8192, .bits = 8};
  Surface s;
  ASSERT_TRUE(DecodeBmp(MakeBmp(spec), s));
  EXPECT_EQ(s.pixels.size(), size_t{8192} * 8192);
}

TEST(BmpWrite, HeaderFieldsOfA24BitFile) {
  Surface s;
  ASSERT_TRUE(CreateSurface(s, 3, 2, 24));
  s.info.colorsUsed = 5;  // forced to 0
  s.info.colorsImportant = 9;
  s.info.compression = 1;
  s.info.planes = 3;
  const Bytes file = EncodeBmp(s);
  ASSERT_EQ(file.size(), 54u + 24);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(GetLe(file, 2, 4), 78u);   // file size
  EXPECT_EQ(GetLe(file, 6, 4), 0u);    // reserved
  EXPECT_EQ(GetLe(file, 10, 4), 54u);  // data offset
  EXPECT_EQ(GetLe(file, 14, 4), 40u);
  EXPECT_EQ(GetLe(file, 18, 4), 3u);
  EXPECT_EQ(GetLe(file, 22, 4), 2u);
  EXPECT_EQ(GetLe(file, 26, 2), 1u);  // planes
  EXPECT_EQ(GetLe(file, 28, 2), 24u);
  EXPECT_EQ(GetLe(file, 30, 4), 0u);  // compression
  EXPECT_EQ(GetLe(file, 34, 4), 0u);  // image size
  EXPECT_EQ(GetLe(file, 46, 4), 0u);  // colours used
  EXPECT_EQ(GetLe(file, 50, 4), 0u);  // colours important
}

TEST(BmpWrite, EightBitFilesCarryTheirPalette) {
  struct Case {
    uint32_t colorsUsed;
    uint32_t entries;
  };
  for (const Case& c : {Case{0, 256}, Case{16, 16}}) {
    Surface s;
    ASSERT_TRUE(CreateSurface(s, 5, 1, 8));
    s.info.colorsUsed = c.colorsUsed;
    for (size_t i = 0; i < s.palette.size(); ++i) s.palette[i] = static_cast<uint8_t>(i * 7);
    const Bytes file = EncodeBmp(s);
    const uint32_t offset = 54 + c.entries * 4;
    ASSERT_EQ(file.size(), offset + 8u) << c.colorsUsed;
    EXPECT_EQ(GetLe(file, 2, 4), offset + 8u);
    EXPECT_EQ(GetLe(file, 10, 4), offset);
    EXPECT_EQ(GetLe(file, 46, 4), c.colorsUsed);
    EXPECT_TRUE(std::equal(file.begin() + 54, file.begin() + offset, s.palette.begin()));
  }
}

TEST(BmpWrite, RoundTripKeepsEveryByte) {
  std::mt19937 rng(7);
  for (int bits : {1, 4, 8, 24, 32}) {
    Surface s;
    ASSERT_TRUE(CreateSurface(s, 13, 7, bits));
    for (auto& b : s.pixels) b = static_cast<uint8_t>(rng());
    for (auto& b : s.palette) b = static_cast<uint8_t>(rng());
    s.info.xPelsPerMeter = 3780;
    Surface back;
    ASSERT_TRUE(DecodeBmp(EncodeBmp(s), back)) << bits;
    EXPECT_EQ(back.info.width, 13) << bits;
    EXPECT_EQ(back.info.height, 7) << bits;
    EXPECT_EQ(back.BitCount(), bits);
    EXPECT_EQ(back.info.xPelsPerMeter, 3780);
    EXPECT_EQ(back.palette, s.palette) << bits;
    EXPECT_EQ(back.pixels, s.pixels) << bits;
  }
}

TEST(BmpAtOffset, ReadsTheHeadersThenTheBytesTheyCallFor) {
  BmpSpec spec{.width = 2, .height = 2, .bits = 8, .colorsUsed = 2};
  spec.palette = {1, 2, 3, 0, 4, 5, 6, 0};
  spec.pixels = {1, 0, 0, 0, 0, 1, 0, 0};
  const Bytes bmp = MakeBmp(spec);
  EXPECT_EQ(BmpBytesNeeded(bmp), bmp.size());
  EXPECT_EQ(BmpBytesNeeded({bmp.data(), 53}), 0u);

  test::GameDir dir;
  std::string archive = "archive head ";
  archive.append(bmp.begin(), bmp.end());
  archive += "the next entry's bytes";
  dir.Write("arc.bin", archive);
  Surface s;
  ASSERT_TRUE(ReadBmpFileAt(dir.path() + "/arc.bin", 13, s));
  EXPECT_EQ(s.pixels, spec.pixels);
  EXPECT_EQ(s.palette[4], 4);
  // The file cut short: the missing pixels are black.
  dir.Write("short.bin", archive.substr(0, 13 + 54 + 8 + 5));
  ASSERT_TRUE(ReadBmpFileAt(dir.path() + "/short.bin", 13, s));
  EXPECT_EQ(s.pixels, (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(ReadBmpFileAt(dir.path() + "/missing.bin", 0, s));
  EXPECT_FALSE(ReadBmpFileAt(dir.path(), 0, s));  // a folder
}

TEST(DibBlocks, PluginBlocksAreReadByTheirHeader) {
  BmpSpec spec{.width = 3, .height = 1, .bits = 4, .colorsUsed = 3};
  const Bytes file = MakeBmp(spec);
  Bytes info(file.begin() + 14, file.begin() + 54);
  const auto sizes = DibBlockSizes(info);
  ASSERT_TRUE(sizes);
  EXPECT_EQ(sizes->infoBytes, 40u + 12);
  EXPECT_EQ(sizes->pixelBytes, 4u);
  info.insert(info.end(), {9, 9, 9, 0, 8, 8, 8, 0, 7, 7, 7, 0});
  Surface s;
  ASSERT_TRUE(DecodeDib(info, Bytes{0x12, 0x20, 0, 0}, s));
  EXPECT_EQ(s.palette.size(), 64u);
  EXPECT_EQ(s.palette[8], 7);
  EXPECT_EQ(s.pixels, (Bytes{0x12, 0x20, 0, 0}));
}

}  // namespace
}  // namespace vrt

// The PNG library (libs/png, dadoz.so) and the engine's route to it: the
// pixels are what libpng decodes, the alpha flag's image and mask halves,
// PNGs inside other files, damaged and oversized files, and how the engine
// finds the library in the game folder or beside itself.
#include "graphics/png_library.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/library_cache.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "support/game_fixture.h"
#include "support/picture_writer.h"

namespace vrt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::EncodePng;
using test::PngSpec;

// libpng's own decoding (its simplified reader), rows top-down.
Bytes LibraryDecode(const Bytes& file, png_uint_32 format) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()));
  image.format = format;
  Bytes px(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr));
  return px;
}

// The surface's pixels as blue, green, red, rows top-down, without padding.
Bytes SurfaceBgr(const Surface& s) {
  Bytes out;
  for (int y = 0; y < s.Height(); ++y) out.insert(out.end(), s.Row(y), s.Row(y) + s.Width() * 3);
  return out;
}

Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// An engine working in a game folder (the working folder for its life) with
// the PNG library bound as at start.
class PngGame {
 public:
  explicit PngGame(bool withLibrary = true) {
    if (withLibrary) dir.Write("dadoz.dll", "");
    fs::current_path(dir.path());
    engine = std::make_unique<Engine>(*platform);
    BindGraphicsLibraries(*engine);
  }
  ~PngGame() { fs::current_path(previous_); }
  PngGame(const PngGame&) = delete;
  PngGame& operator=(const PngGame&) = delete;

  // Writes the file and loads it through the library.
  bool Load(const Bytes& file, bool alpha, int cells, Surface& out, uint64_t offset = 0,
            const std::string& prefix = "") {
    std::string bytes = prefix;
    bytes.append(file.begin(), file.end());
    dir.Write("picture.png", bytes);
    return LoadPng(*engine, dir.path() + "/picture.png", offset, alpha, cells, out);
  }

  fs::path previous_ = fs::current_path();
  test::GameDir dir;
  std::unique_ptr<Platform> platform = MakeHeadlessPlatform(PlatformOptions{});
  std::unique_ptr<Engine> engine;
};

TEST(PngLibrary, PixelsAreWhatLibpngDecodes) {
  struct Case {
    const char* what;
    PngSpec spec;
  };
  std::vector<Case> cases = {
      {"rgb", {.width = 13, .height = 5, .rows = RandomBytes(13 * 5 * 3, 1)}},
      {"rgb with alpha: the alpha is dropped",
       {.width = 7,
        .height = 3,
        .colorType = PNG_COLOR_TYPE_RGBA,
        .rows = RandomBytes(7 * 3 * 4, 2)}},
      {"grey",
       {.width = 9, .height = 4, .colorType = PNG_COLOR_TYPE_GRAY, .rows = RandomBytes(36, 3)}},
      {"grey with alpha",
       {.width = 4,
        .height = 4,
        .colorType = PNG_COLOR_TYPE_GRAY_ALPHA,
        .rows = RandomBytes(32, 4)}},
      {"1-bit grey",
       {.width = 10,
        .height = 2,
        .colorType = PNG_COLOR_TYPE_GRAY,
        .bitDepth = 1,
        .rows = RandomBytes(4, 5)}},
      {"interlaced",
       {.width = 19, .height = 11, .interlaced = true, .rows = RandomBytes(19 * 11 * 3, 6)}},
  };
  PngSpec palette{.width = 6, .height = 3, .colorType = PNG_COLOR_TYPE_PALETTE, .bitDepth = 4};
  palette.rows = {0x01, 0x23, 0x45, 0x67, 0x01, 0x23, 0x45, 0x67, 0x01};
  for (int i = 0; i < 8; ++i)
    palette.palette.push_back(
        {static_cast<png_byte>(30 * i), static_cast<png_byte>(255 - 20 * i), 77});
  palette.transparency = {0, 128};
  cases.push_back({"4-bit palette with transparency", palette});

  PngGame game;
  for (const Case& c : cases) {
    const Bytes file = EncodePng(c.spec);
    Surface s;
    ASSERT_TRUE(game.Load(file, false, 1, s)) << c.what;
    EXPECT_EQ(s.Width(), c.spec.width) << c.what;
    EXPECT_EQ(s.Height(), c.spec.height) << c.what;
    EXPECT_EQ(s.BitCount(), 24) << c.what;
    // libpng's reader composes an alpha channel away; read the colours with
    // their alpha and drop it.
    const Bytes bgra = LibraryDecode(file, PNG_FORMAT_BGRA);
    Bytes expected;
    for (size_t i = 0; i < bgra.size(); i += 4)
      expected.insert(expected.end(), {bgra[i], bgra[i + 1], bgra[i + 2]});
    EXPECT_EQ(SurfaceBgr(s), expected) << c.what;
  }
}

TEST(PngLibrary, SixteenBitSamplesKeepTheirHighByte) {
  PngSpec spec{.width = 3, .height = 2, .bitDepth = 16, .rows = RandomBytes(3 * 2 * 6, 7)};
  PngGame game;
  Surface s;
  ASSERT_TRUE(game.Load(EncodePng(spec), false, 1, s));
  const Bytes got = SurfaceBgr(s);
  for (int p = 0; p < 6; ++p) {
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(got[p * 3 + c], spec.rows[p * 6 + (2 - c) * 2]) << p << " " << c;
  }
}

TEST(PngLibrary, AlphaFlagPutsEachCellsImageLeftAndItsMaskRight) {
  // 6 x 2 RGBA in 2 cells of 3: the surface is 12 wide, cells of 6.
  PngSpec spec{
      .width = 6, .height = 2, .colorType = PNG_COLOR_TYPE_RGBA, .rows = RandomBytes(48, 8)};
  PngGame game;
  Surface s;
  ASSERT_TRUE(game.Load(EncodePng(spec), true, 2, s));
  ASSERT_EQ(s.Width(), 12);
  ASSERT_EQ(s.Height(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 6; ++x) {
      const uint8_t* src = spec.rows.data() + (y * 6 + x) * 4;  // r, g, b, a
      const int cell = x / 3, cx = x % 3;
      const uint8_t* image = s.Row(y) + (cell * 6 + cx) * 3;
      const uint8_t* mask = s.Row(y) + (cell * 6 + 3 + cx) * 3;
      EXPECT_EQ(image[0], src[2]);
      EXPECT_EQ(image[1], src[1]);
      EXPECT_EQ(image[2], src[0]);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(mask[c], 255 - src[3]) << x << "," << y;
    }
  }
}

TEST(PngLibrary, AlphaHalvesOfOddSizesAndOpaquePictures) {
  PngGame game;
  // 5 wide in 2 cells: surface 10, cells of 5 holding 2 image and 2 mask
  // columns; the last source column belongs to no cell.
  PngSpec odd{.width = 5, .height = 1, .colorType = PNG_COLOR_TYPE_RGBA};
  odd.rows = {10, 0, 0, 0, 20, 0, 0, 55, 30, 0, 0, 100, 40, 0, 0, 255, 50, 0, 0, 255};
  Surface s;
  ASSERT_TRUE(game.Load(EncodePng(odd), true, 2, s));
  ASSERT_EQ(s.Width(), 10);
  const uint8_t* row = s.Row(0);
  const uint8_t red[10] = {10, 20, 255, 200, 0, 30, 40, 155, 0, 0};
  const uint8_t blue[10] = {0, 0, 255, 200, 0, 0, 0, 155, 0, 0};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(row[3 * x + 2], red[x]) << x;
    EXPECT_EQ(row[3 * x], blue[x]) << x;
  }
  // A picture without alpha is opaque: its masks are 0.
  PngSpec rgb{.width = 2, .height = 2, .rows = Bytes(12, 99)};
  ASSERT_TRUE(game.Load(EncodePng(rgb), true, 1, s));
  ASSERT_EQ(s.Width(), 4);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(s.Row(y)[0], 99);
    EXPECT_EQ(s.Row(y)[6], 0);
    EXPECT_EQ(s.Row(y)[11], 0);
  }
  // More cells than columns: the surface is made, nothing is cut into it.
  ASSERT_TRUE(game.Load(EncodePng(rgb), true, 1000, s));
  EXPECT_EQ(s.pixels, Bytes(s.pixels.size(), 0));
}

TEST(PngLibrary, APngInsideAnotherFileIsReadAtItsOffset) {
  PngSpec spec{.width = 4, .height = 4, .rows = RandomBytes(48, 9)};
  const Bytes file = EncodePng(spec);
  PngGame game;
  Surface s;
  ASSERT_TRUE(game.Load(file, false, 1, s, 37, std::string(37, 'x')));
  EXPECT_EQ(SurfaceBgr(s), LibraryDecode(file, PNG_FORMAT_BGR));
  EXPECT_FALSE(game.Load(file, false, 1, s, 36, std::string(37, 'x')));
  EXPECT_FALSE(s.loaded);
}

TEST(PngLibrary, ATruncatedFileGivesTheRowsItHoldsAndBlackBelow) {
  PngSpec spec{.width = 64, .height = 64, .rows = RandomBytes(64 * 64 * 3, 10)};
  const Bytes whole = EncodePng(spec);
  PngGame game;
  for (bool alpha : {false, true}) {
    Surface s;
    ASSERT_TRUE(game.Load(Bytes(whole.begin(), whole.begin() + whole.size() / 2), alpha, 1, s))
        << alpha;
    EXPECT_EQ(s.Row(0)[0], spec.rows[2]) << alpha;  // the top row decoded
    const uint8_t* bottom = s.Row(63);
    EXPECT_EQ(std::count(bottom, bottom + s.Width() * 3, 0), s.Width() * 3) << alpha;
  }
}

void PutBe(Bytes& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A PNG whose header claims `width` x `height` (checksums correct),
// followed by an empty data chunk and nothing else.
Bytes HeaderOnlyPng(uint32_t width, uint32_t height) {
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  PutBe(file, width);
  PutBe(file, height);
  file.insert(file.end(), {8, 2, 0, 0, 0});
  PutBe(file, static_cast<uint32_t>(crc32(0, file.data() + 12, 17)));
  file.insert(file.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
  PutBe(file, static_cast<uint32_t>(crc32(0, file.data() + file.size() - 4, 4)));
  return file;
}

TEST(PngLibrary, FilesItCannotReadAndOversizedPicturesAreRefused) {
  LibraryCache cache;
  auto getInfo = reinterpret_cast<PngGetInfoFn>(cache.GetProc(VRT_DADOZ, "PngGetInfo"));
  auto load = reinterpret_cast<PngLoadFn>(cache.GetProc(VRT_DADOZ, "PngLoad"));
  ASSERT_NE(getInfo, nullptr);
  ASSERT_NE(load, nullptr);
  test::GameDir dir;
  const Bytes small = HeaderOnlyPng(2, 2);
  struct Case {
    const char* what;
    Bytes file;
    int alpha;
  };
  const Case cases[] = {
      {"not a png", Bytes{'B', 'M', 0, 0, 0, 0}, 0},
      {"empty", {}, 0},
      {"60,000 x 60,000", HeaderOnlyPng(60000, 60000), 0},
      {"within the limit until the alpha flag doubles it", HeaderOnlyPng(8192, 6000), 1},
  };
  for (const Case& c : cases) {
    dir.Write("p.png", std::string(c.file.begin(), c.file.end()));
    int width = -1, height = -1;
    EXPECT_EQ(getInfo(&width, &height, (dir.path() + "/p.png").c_str(), 0, c.alpha, 1), 0)
        << c.what;
    EXPECT_EQ(width, 0) << c.what;
    EXPECT_EQ(height, 0) << c.what;
  }
  int width = 0, height = 0;
  EXPECT_EQ(getInfo(&width, &height, (dir.path() + "/missing.png").c_str(), 0, 0, 1), 0);
  // PngLoad without a PngGetInfo that succeeded writes nothing.
  Bytes canary(64, 0xEE);
  EXPECT_EQ(load(canary.data()), 0);
  EXPECT_EQ(canary, Bytes(64, 0xEE));
  // A picture whose rows are all missing: black.
  dir.Write("p.png", std::string(small.begin(), small.end()));
  ASSERT_EQ(getInfo(&width, &height, (dir.path() + "/p.png").c_str(), 0, 0, 1), 1);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  ASSERT_EQ(load(canary.data()), 1);
  EXPECT_EQ(Bytes(canary.begin(), canary.begin() + 16), Bytes(16, 0));
  EXPECT_EQ(canary[16], 0xEE);        // nothing past the 2 rows of 8 bytes
  EXPECT_EQ(load(canary.data()), 0);  // the state went with the load
}

TEST(PngLibraryBinding, FoundInTheGameFolderOrBesideTheEngine) {
  {
    // The game names dadoz.dll: the build beside the engine is used.
    PngGame game;
    EXPECT_TRUE(PngLibraryPresent(*game.engine));
    EXPECT_EQ(PngLibraryPath(*game.engine),
              fs::path(VRT_DADOZ).parent_path().string() + "/dadoz.so");
  }
  {
    // A native build in the game folder comes first.
    PngGame game(false);
    fs::copy_file(VRT_DADOZ, fs::path(game.dir.path()) / "dadoz.so");
    BindGraphicsLibraries(*game.engine);
    EXPECT_TRUE(PngLibraryPresent(*game.engine));
    EXPECT_EQ(PngLibraryPath(*game.engine), "dadoz.so");
  }
  {
    PngGame game(false);
    EXPECT_FALSE(PngLibraryPath(*game.engine));
    EXPECT_FALSE(PngLibraryPresent(*game.engine));
    Surface s;
    EXPECT_FALSE(game.Load(EncodePng({.rows = Bytes(3, 1)}), false, 1, s));
  }
}

TEST(PngLibraryBinding, TheEngineBindsItWhenItStarts) {
  test::GameDir dir;
  dir.Write("DADOZ.DLL", "");
  dir.Write("0.txt", test::Game("end\n"));
  auto run = test::RunGame(dir);
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_TRUE(PngLibraryPresent(*run.engine));

  test::GameDir without;
  without.Write("0.txt", test::Game("end\n"));
  auto plain = test::RunGame(without);
  EXPECT_FALSE(PngLibraryPresent(*plain.engine));
}

}  // namespace
}  // namespace vrt

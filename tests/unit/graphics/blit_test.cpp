// The sprite blits and the colour effects: pixels from the blend formulas
// worked out by hand, placements drawn as character grids, and the normal
// blit against a plain per-pixel version of its rules on random pictures.
#include "graphics/blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "graphics/products.h"

namespace vrt {
namespace {

using Bgr = std::array<int, 3>;

Bgr PixelOf(const Surface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

void SetPixel(Surface& s, int x, int y, Bgr c) {
  uint8_t* p = s.Row(y) + 3 * x;
  for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(c[k]);
}

Surface Filled(int w, int h, Bgr c) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, 24));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(s, x, y, c);
  return s;
}

// A distinct colour for each letter of a grid ('.' is never a picture pixel).
Bgr LetterColour(char c) {
  const int i = c - 'a' + 1;
  return {i * 9, 255 - i * 7, (i * 37) % 256};
}

// A picture drawn as rows of letters, top row first.
Surface FromGrid(const std::vector<std::string>& rows) {
  Surface s = Filled(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {0, 0, 0});
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      SetPixel(s, static_cast<int>(x), static_cast<int>(y), LetterColour(rows[y][x]));
  return s;
}

constexpr Bgr kBackground = {1, 2, 3};

// Every pixel of `dest` against the grid: a letter is that letter's colour,
// '.' the untouched background.
void ExpectGrid(const Surface& dest, const std::vector<std::string>& rows,
                const std::string& what) {
  ASSERT_EQ(dest.Height(), static_cast<int>(rows.size()));
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x) {
      const char c = rows[y][x];
      ASSERT_EQ(PixelOf(dest, x, y), c == '.' ? kBackground : LetterColour(c))
          << what << " at " << x << "," << y << " (expected '" << c << "')";
    }
}

SpriteImage Sprite(Surface s, int32_t mode, int32_t alpha = -1, int32_t cells = 1,
                   int32_t cell = 0) {
  SpriteImage image;
  image.surface = std::move(s);
  image.transMode = mode;
  image.alpha = alpha;
  image.cellCount = cells;
  image.cell = cell;
  return image;
}

TEST(MultiplyTableTest, EveryEntryIsTheIntegerProductOver255) {
  const uint8_t* table = MultiplyTable();
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) {
      ASSERT_EQ(table[i * 256 + j], i * j / 255) << i << " x " << j;
      ASSERT_EQ(Multiply(i, j), i * j / 255);
    }
}

TEST(MultiplyTableTest, TheVectorBlendsProductMatchesForEveryPair) {
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j)
      ASSERT_EQ(ProductOver255(static_cast<uint8_t>(i), static_cast<uint8_t>(j)), i * j / 255)
          << i << " x " << j;
}

// ---- BlitSprite, mode 1 ----

// One visible pixel s = (200, 10, 90) whose mask's blue byte is m (green and
// red of the mask are 0 and 255, so reading another byte shows), drawn over
// d = (100, 250, 30) at x = 1 of a 3 x 1 picture.
struct AlphaCase {
  int mask;
  int32_t alpha;
  int32_t text;
  Bgr expected;
};

TEST(BlitSpriteTest, AlphaModeFormulas) {
  const AlphaCase cases[] = {
      // opaque: s x (255 - m) / 255 + d x m / 255
      {64, -1, 0, {174, 69, 74}},
      {0, -1, 0, {200, 10, 90}},
      {255, -1, 0, {100, 250, 30}},
      // text, opaque: min(255, s + d x m / 255)
      {64, -1, 1, {225, 72, 97}},
      {255, -1, 1, {255, 255, 120}},
      // alpha a: e = a x (255 - m) / 255, s x e / 255 + d x (255 - e) / 255
      {64, 128, 0, {136, 159, 51}},
      {0, 128, 0, {149, 129, 59}},
      {64, 0, 0, {100, 250, 30}},
      // text with alpha: min(255, d x m / 255 + s x a / 255)
      {64, 128, 1, {125, 67, 52}},
      {255, 128, 1, {200, 255, 75}},
      {64, 0, 1, {25, 62, 7}},
      // 255 is the opaque result; values outside 0..255 are clamped
      {64, 255, 0, {174, 69, 74}},
      {64, 255, 1, {225, 72, 97}},
      {64, 300, 0, {174, 69, 74}},
      {64, -5, 0, {100, 250, 30}},
      {64, INT_MIN, 1, {25, 62, 7}},
  };
  for (const AlphaCase& c : cases) {
    Surface picture = Filled(2, 1, {200, 10, 90});
    SetPixel(picture, 1, 0, {c.mask, 0, 255});
    SpriteImage image = Sprite(std::move(picture), kTransAlpha, c.alpha);
    image.stringImage = c.text;
    Surface dest = Filled(3, 1, {100, 250, 30});
    BlitSprite(image, dest, nullptr, 1, 0, 3, 1);
    const std::string what = "m " + std::to_string(c.mask) + " alpha " + std::to_string(c.alpha) +
                             " text " + std::to_string(c.text);
    EXPECT_EQ(PixelOf(dest, 1, 0), c.expected) << what;
    EXPECT_EQ(PixelOf(dest, 0, 0), (Bgr{100, 250, 30})) << what;
    EXPECT_EQ(PixelOf(dest, 2, 0), (Bgr{100, 250, 30})) << what;
  }
}

TEST(BlitSpriteTest, AlphaModeCellsReadTheirOwnMaskHalf) {
  // Two cells of 2 + 2 columns: cell 1 is "c" over a mask that keeps its
  // left pixel and drops its right one.
  Surface picture = FromGrid({"abxxcdxx"});
  SetPixel(picture, 2, 0, {255, 0, 0});
  SetPixel(picture, 3, 0, {255, 0, 0});
  SetPixel(picture, 6, 0, {0, 255, 255});
  SetPixel(picture, 7, 0, {255, 0, 0});
  SpriteImage image = Sprite(std::move(picture), kTransAlpha, -1, 2, 1);
  Surface dest = Filled(4, 1, kBackground);
  BlitSprite(image, dest, nullptr, 1, 0, 4, 1);
  ExpectGrid(dest, {".c.."}, "cell 1");
}

// ---- BlitSprite, keys and copy ----

// Two cells of 2 x 2 plus an unused column ("width / cells" rounds down):
// cell 0 is "ab/cd", cell 1 "ef/gh". The whole picture's top-left is 'a'
// and its top-right (the unused column) 'z'.
Surface TwoCells() {
  return FromGrid({"abefz", "cdghz"});
}

struct KeyCase {
  const char* name;
  int32_t mode;
  int32_t cell;
  char recordKey;  // mode 2's key colour
  std::vector<std::string> expected;
};

TEST(BlitSpriteTest, KeyAndCopyModes) {
  const KeyCase cases[] = {
      {"copy", kTransCopy, 1, 'a', {".ef.", ".gh.", "...."}},
      {"left-up, cell 0", kTransLeftUp, 0, 'a', {"..b.", ".cd.", "...."}},
      // The key stays the whole picture's top-left: no pixel of cell 1 is 'a'.
      {"left-up, cell 1", kTransLeftUp, 1, 'a', {".ef.", ".gh.", "...."}},
      {"key colour", kTransKey, 0, 'd', {".ab.", ".c..", "...."}},
      {"key colour absent", kTransKey, 1, 'a', {".ef.", ".gh.", "...."}},
      // The key is the last pixel of the top row, beyond every cell.
      {"right-up", kTransRightUp, 0, 'a', {".ab.", ".cd.", "...."}},
      // A cell beyond the last is drawn as the last.
      {"cell beyond", kTransCopy, 7, 'a', {".ef.", ".gh.", "...."}},
      // A negative cell (scripts must not set one) draws the first.
      {"negative cell", kTransCopy, -3, 'a', {".ab.", ".cd.", "...."}},
  };
  for (const KeyCase& c : cases) {
    SpriteImage image = Sprite(TwoCells(), c.mode, -1, 2, c.cell);
    const Bgr key = LetterColour(c.recordKey);
    image.keyB = key[0], image.keyG = key[1], image.keyR = key[2];
    Surface dest = Filled(4, 3, kBackground);
    BlitSprite(image, dest, nullptr, 1, 0, 4, 3);
    ExpectGrid(dest, c.expected, c.name);
  }
}

TEST(BlitSpriteTest, RightUpKeyIsTheWholePicturesTopRight) {
  // Top-right 'b' is the key; cell 0's 'b' and the 'b' inside cell 1 drop.
  SpriteImage image = Sprite(FromGrid({"abcb", "bdeb"}), kTransRightUp, -1, 2, 1);
  Surface dest = Filled(2, 2, kBackground);
  BlitSprite(image, dest, nullptr, 0, 0, 2, 2);
  ExpectGrid(dest, {"c.", "e."}, "right-up, cell 1");
}

TEST(BlitSpriteTest, CellBeyondTheLastIsStoredBack) {
  SpriteImage image = Sprite(TwoCells(), kTransCopy, -1, 2, 5);
  Surface dest = Filled(2, 2, kBackground);
  BlitSprite(image, dest, nullptr, 0, 0, 2, 2);
  EXPECT_EQ(image.cell, 1);
  ExpectGrid(dest, {"ef", "gh"}, "cell 5 of 2");
}

TEST(BlitSpriteTest, KeyedAndCopiedPixelsBlendByAlpha) {
  // s = (200, 10, 90) over d = (100, 250, 30) at alpha 100:
  // s x 100 / 255 + d x 155 / 255.
  const Bgr blended = {138, 154, 53};
  for (int32_t mode : {kTransCopy, kTransKey, kTransLeftUp, kTransRightUp}) {
    // 3 x 1: the corners are a key colour (1, 1, 1), the middle pixel s.
    Surface picture = Filled(3, 1, {1, 1, 1});
    SetPixel(picture, 1, 0, {200, 10, 90});
    SpriteImage image = Sprite(std::move(picture), mode, 100);
    image.keyB = image.keyG = image.keyR = 1;
    Surface dest = Filled(3, 1, {100, 250, 30});
    BlitSprite(image, dest, nullptr, 0, 0, 3, 1);
    const Bgr corner = mode == kTransCopy ? Bgr{60, 151, 18}  // 1 x 100 / 255 + d x 155 / 255
                                          : Bgr{100, 250, 30};
    EXPECT_EQ(PixelOf(dest, 1, 0), blended) << "mode " << mode;
    EXPECT_EQ(PixelOf(dest, 0, 0), corner) << "mode " << mode;
    EXPECT_EQ(PixelOf(dest, 2, 0), corner) << "mode " << mode;
  }
}

// ---- BlitSprite, palette pictures ----

// A 3 x 2 palette picture of indices 0 / 1 / 2 / 200: entry i is the colour
// of letter 'a' + i % 26.
Surface PalettePicture() {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, 3, 2, 8));
  for (size_t i = 0; i < s.palette.size() / 4; ++i) {
    const Bgr c = LetterColour(static_cast<char>('a' + i % 26));
    for (int k = 0; k < 3; ++k) s.palette[4 * i + k] = static_cast<uint8_t>(c[k]);
  }
  const uint8_t rows[2][3] = {{0, 1, 2}, {200, 1, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) s.Row(y)[x] = rows[y][x];
  return s;
}

TEST(BlitSpriteTest, PalettePicturesLookUpTheirPaletteAndKeyByIndex) {
  // Index 200 is letter 'a' + 200 % 26 = 's'.
  struct Case {
    const char* name;
    int32_t mode;
    int32_t keyNumber;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"copy", kTransCopy, 0, {"abc", "sba"}},
      {"left-up: index 0", kTransLeftUp, 0, {".bc", "sb."}},
      {"right-up: index 2", kTransRightUp, 0, {"ab.", "sba"}},
      {"key number 1", kTransKey, 1, {"a.c", "s.a"}},
      {"alpha mode draws nothing", kTransAlpha, 0, {"...", "..."}},
  };
  for (const Case& c : cases) {
    SpriteImage image = Sprite(PalettePicture(), c.mode);
    image.keyNumber = c.keyNumber;
    // The record's key colour is index 0's colour: only the index counts.
    const Bgr a = LetterColour('a');
    image.keyB = a[0], image.keyG = a[1], image.keyR = a[2];
    Surface dest = Filled(3, 2, kBackground);
    BlitSprite(image, dest, nullptr, 0, 0, 3, 2);
    ExpectGrid(dest, c.expected, c.name);
  }
}

TEST(BlitSpriteTest, OtherDepthsDrawNothing) {
  for (int bits : {1, 4, 16, 32}) {
    Surface picture;
    ASSERT_TRUE(CreateSurface(picture, 3, 2, bits));
    std::fill(picture.pixels.begin(), picture.pixels.end(), 0x55);
    SpriteImage image = Sprite(std::move(picture), kTransCopy);
    Surface dest = Filled(3, 2, kBackground);
    BlitSprite(image, dest, nullptr, 0, 0, 3, 2);
    ExpectGrid(dest, {"...", "..."}, std::to_string(bits) + " bits");
  }
}

// ---- BlitSprite, clipping ----

// A 4 x 3 copy sprite "abcd/efgh/ijkl" (stride padded to 12 bytes) on a
// 6 x 4 picture.
struct ClipCase {
  const char* name;
  int x, y;
  std::optional<PixelRect> clip;
  int screenWidth, screenHeight;
  std::vector<std::string> expected;
};

TEST(BlitSpriteTest, ClipsToTheClipRectangleTheDestinationAndTheScreen) {
  const ClipCase cases[] = {
      {"inside", 1, 1, {}, 6, 4, {"......", ".abcd.", ".efgh.", ".ijkl."}},
      {"negative x and y", -2, -1, {}, 6, 4, {"gh....", "kl....", "......", "......"}},
      {"past the right and bottom", 4, 2, {}, 6, 4, {"......", "......", "....ab", "....ef"}},
      {"clip, corners inclusive",
       1,
       0,
       PixelRect{2, 1, 3, 2},
       6,
       4,
       {"......", "..fg..", "..jk..", "......"}},
      {"clip outside everything",
       0,
       0,
       PixelRect{10, 10, 20, 20},
       6,
       4,
       {"......", "......", "......", "......"}},
      {"inverted clip",
       0,
       0,
       PixelRect{3, 2, 1, 0},
       6,
       4,
       {"......", "......", "......", "......"}},
      {"screen narrower than the picture",
       1,
       0,
       {},
       3,
       2,
       {".ab...", ".ef...", "......", "......"}},
      {"screen wider than the picture",
       3,
       2,
       {},
       100,
       100,
       {"......", "......", "...abc", "...efg"}},
      {"entirely left", -4, 0, {}, 6, 4, {"......", "......", "......", "......"}},
      {"entirely below", 0, 4, {}, 6, 4, {"......", "......", "......", "......"}},
      {"huge position", INT_MAX, INT_MAX, {}, 6, 4, {"......", "......", "......", "......"}},
      {"huge negative position",
       INT_MIN,
       INT_MIN,
       {},
       6,
       4,
       {"......", "......", "......", "......"}},
      {"huge clip",
       0,
       0,
       PixelRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
       6,
       4,
       {"abcd..", "efgh..", "ijkl..", "......"}},
  };
  for (const ClipCase& c : cases) {
    SpriteImage image = Sprite(FromGrid({"abcd", "efgh", "ijkl"}), kTransCopy);
    Surface dest = Filled(6, 4, kBackground);
    BlitSprite(image, dest, c.clip ? &*c.clip : nullptr, c.x, c.y, c.screenWidth, c.screenHeight);
    ExpectGrid(dest, c.expected, c.name);
  }
}

TEST(BlitSpriteTest, OddWidthsAndOnePixelPictures) {
  // Widths whose 24-bit rows are padded (5 x 3 = 15 of 16 bytes, 1 x 3 = 3 of
  // 4) and a destination with padding too: a misplaced stride shears rows.
  SpriteImage wide = Sprite(FromGrid({"abcde", "fghij"}), kTransCopy);
  Surface dest = Filled(7, 3, kBackground);
  BlitSprite(wide, dest, nullptr, 1, 1, 7, 3);
  ExpectGrid(dest, {".......", ".abcde.", ".fghij."}, "5 wide");

  SpriteImage single = Sprite(FromGrid({"q"}), kTransCopy);
  BlitSprite(single, dest, nullptr, 6, 0, 7, 3);
  ExpectGrid(dest, {"......q", ".abcde.", ".fghij."}, "one pixel");
}

TEST(BlitSpriteTest, EmptyRecordsAndDestinationsAreLeftAlone) {
  Surface dest = Filled(2, 2, kBackground);
  SpriteImage unloaded;
  BlitSprite(unloaded, dest, nullptr, 0, 0, 2, 2);
  SpriteImage tooManyCells = Sprite(FromGrid({"ab"}), kTransCopy, -1, 5, 0);  // 0 columns a cell
  BlitSprite(tooManyCells, dest, nullptr, 0, 0, 2, 2);
  ExpectGrid(dest, {"..", ".."}, "nothing to draw");

  Surface palette;
  ASSERT_TRUE(CreateSurface(palette, 2, 2, 8));
  SpriteImage image = Sprite(FromGrid({"ab", "cd"}), kTransCopy);
  BlitSprite(image, palette, nullptr, 0, 0, 2, 2);  // not a 24-bit destination
  EXPECT_TRUE(
      std::all_of(palette.pixels.begin(), palette.pixels.end(), [](uint8_t b) { return b == 0; }));
}

// ---- BlitSprite against the rules written out per pixel ----

int Prod(int i, int j) {
  return i * j / 255;
}

Bgr SourceColour(const Surface& s, int x, int y) {
  if (s.BitCount() == 8) {
    const uint8_t* p = &s.palette[4 * s.Row(y)[x]];
    return {p[0], p[1], p[2]};
  }
  return PixelOf(s, x, y);
}

// The blit as its rules read, one destination pixel at a time, no table.
void ReferenceBlit(const SpriteImage& image, Surface& dest, const PixelRect* clip, int x, int y,
                   int screenWidth, int screenHeight) {
  const Surface& s = image.surface;
  const bool palette = s.BitCount() == 8;
  if (palette && image.transMode == kTransAlpha) return;
  const int cells = image.cellCount;
  const int cell = std::min(image.cell, cells - 1);
  const int cellWidth = s.Width() / cells;
  const int visible = image.transMode == kTransAlpha ? cellWidth / 2 : cellWidth;
  auto keyOf = [&](int px, int py) {
    if (palette) return Bgr{s.Row(py)[px], -1, -1};
    return PixelOf(s, px, py);
  };
  Bgr key{};
  if (image.transMode == kTransLeftUp) key = keyOf(0, 0);
  if (image.transMode == kTransRightUp) key = keyOf(s.Width() - 1, 0);
  if (image.transMode == kTransKey)
    key = palette ? Bgr{image.keyNumber, -1, -1} : Bgr{image.keyB, image.keyG, image.keyR};
  const bool keyed = image.transMode != kTransCopy && image.transMode != kTransAlpha;
  const int a = image.alpha == -1 ? -1 : std::clamp(image.alpha, 0, 255);
  for (int dy = 0; dy < std::min(dest.Height(), screenHeight); ++dy)
    for (int dx = 0; dx < std::min(dest.Width(), screenWidth); ++dx) {
      if (clip && (dx < clip->x1 || dx > clip->x2 || dy < clip->y1 || dy > clip->y2)) continue;
      const int sx = dx - x, sy = dy - y;
      if (sx < 0 || sy < 0 || sx >= visible || sy >= s.Height()) continue;
      const int px = cell * cellWidth + sx;
      if (keyed && keyOf(px, sy) == key) continue;
      const Bgr src = SourceColour(s, px, sy);
      const int m = image.transMode == kTransAlpha ? PixelOf(s, px + visible, sy)[0] : 0;
      const Bgr d = PixelOf(dest, dx, dy);
      Bgr out;
      for (int k = 0; k < 3; ++k) {
        if (image.transMode != kTransAlpha)
          out[k] = a == -1 ? src[k] : Prod(src[k], a) + Prod(d[k], 255 - a);
        else if (image.stringImage)
          out[k] =
              std::min(255, a == -1 ? src[k] + Prod(d[k], m) : Prod(d[k], m) + Prod(src[k], a));
        else if (a == -1)
          out[k] = Prod(src[k], 255 - m) + Prod(d[k], m);
        else
          out[k] = Prod(src[k], Prod(a, 255 - m)) + Prod(d[k], 255 - Prod(a, 255 - m));
      }
      SetPixel(dest, dx, dy, out);
    }
}

Surface RandomPicture(std::mt19937& rng, int w, int h, int bits, int levels) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, bits));
  // Few levels, so keys and repeated pixels turn up.
  std::uniform_int_distribution<int> level(0, levels - 1);
  for (uint8_t& b : s.pixels) b = static_cast<uint8_t>(level(rng) * 255 / (levels - 1));
  for (uint8_t& b : s.palette) b = static_cast<uint8_t>(level(rng) * 255 / (levels - 1));
  if (bits == 8)
    for (uint8_t& b : s.pixels) b = static_cast<uint8_t>(level(rng));
  return s;
}

TEST(BlitSpriteTest, MatchesTheRulesPerPixelOnRandomPictures) {
  std::mt19937 rng(20261215);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int32_t alphas[] = {-1, 0, 1, 77, 128, 254, 255};
  for (int round = 0; round < 3000; ++round) {
    const bool palette = pick(0, 4) == 0;
    const int32_t mode = pick(0, 4);
    const int cells = pick(1, 3);
    SpriteImage image =
        Sprite(RandomPicture(rng, pick(1, 13), pick(1, 6), palette ? 8 : 24, palette ? 3 : 4), mode,
               alphas[pick(0, 6)], cells, pick(0, cells + 1));
    image.stringImage = pick(0, 1);
    image.keyB = pick(0, 1) * 255, image.keyG = pick(0, 1) * 255, image.keyR = pick(0, 1) * 255;
    image.keyNumber = pick(0, 2);
    const Surface start = RandomPicture(rng, pick(1, 12), pick(1, 8), 24, 256);
    Surface dest = start, expected = start;
    std::optional<PixelRect> clip;
    if (pick(0, 1)) clip = PixelRect{pick(-3, 6), pick(-3, 6), pick(-1, 12), pick(-1, 8)};
    const int x = pick(-8, 12), y = pick(-8, 9), sw = pick(1, 14), sh = pick(1, 10);
    const int expectedCell = std::min(image.cell, cells - 1);
    ReferenceBlit(image, expected, clip ? &*clip : nullptr, x, y, sw, sh);
    BlitSprite(image, dest, clip ? &*clip : nullptr, x, y, sw, sh);
    ASSERT_EQ(dest.pixels, expected.pixels)
        << "round " << round << " mode " << mode << " alpha " << image.alpha << " palette "
        << palette << " text " << image.stringImage;
    ASSERT_EQ(image.cell, expectedCell);
  }
}

// A picture of runs of 1 to 40 pixels, each run one colour whose channels
// are 0, 255 or anything: masks then hold wide opaque and transparent
// stretches with edges anywhere, and key colours repeat.
Surface RunsPicture(std::mt19937& rng, int w, int h) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, 24));
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto channel = [&] {
    const int kind = pick(0, 2);
    return kind == 0 ? 0 : kind == 1 ? 255 : pick(0, 255);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      const Bgr c = {channel(), channel(), channel()};
      for (int n = pick(1, 40); n > 0 && x < w; --n, ++x) SetPixel(s, x, y, c);
    }
  return s;
}

TEST(BlitSpriteTest, WideRowsMatchTheRulesPerPixel) {
  // Widths around and across the vector steps (16 and 32 bytes, 5, 16 and 32
  // pixels, runs of 320 pixels), placed partly off the picture and clipped.
  std::mt19937 rng(424242);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int widths[] = {1, 2, 3, 5, 17, 33, 801};
  const int32_t alphas[] = {-1, 0, 1, 128, 254, 255, 256, 1000, -2, INT_MIN};
  for (int width : widths)
    for (int32_t mode = 0; mode <= 4; ++mode)
      for (int32_t text = 0; text <= 1; ++text)
        for (int32_t alpha : alphas) {
          const int cells = pick(1, 2), height = pick(1, 4);
          const int surfaceWidth = width * cells * (mode == kTransAlpha ? 2 : 1) + pick(0, 1);
          SpriteImage image = Sprite(RunsPicture(rng, surfaceWidth, height), mode, alpha, cells,
                                     pick(0, cells - 1));
          image.stringImage = text;
          // Mode 2's key: a colour of the picture, or one no pixel has.
          const Bgr key = pick(0, 3) == 0 ? Bgr{1, 2, 3}
                                          : PixelOf(image.surface, pick(0, surfaceWidth - 1),
                                                    pick(0, height - 1));
          image.keyB = key[0], image.keyG = key[1], image.keyR = key[2];
          const int destWidth = pick(1, width + 20), destHeight = pick(1, 6);
          const Surface start = RandomPicture(rng, destWidth, destHeight, 24, 256);
          Surface dest = start, expected = start;
          std::optional<PixelRect> clip;
          if (pick(0, 2) == 0)
            clip = PixelRect{pick(-5, destWidth), pick(-2, 3), pick(0, destWidth + 5), pick(0, 8)};
          const int x = pick(-width, destWidth), y = pick(-3, destHeight);
          const int sw = pick(0, 3) == 0 ? pick(1, destWidth) : destWidth + 10;
          ReferenceBlit(image, expected, clip ? &*clip : nullptr, x, y, sw, destHeight);
          BlitSprite(image, dest, clip ? &*clip : nullptr, x, y, sw, destHeight);
          ASSERT_EQ(dest.pixels, expected.pixels)
              << "width " << width << " mode " << mode << " text " << text << " alpha " << alpha
              << " at " << x << "," << y << " on " << destWidth << " x " << destHeight;
        }
}

// Pixel i of a row holds every (colour byte, factor) pair once across i:
// the high byte of i as a colour, the low byte as the mask or key test.
TEST(BlitSpriteTest, AlphaModeIsExactForEveryColourAndMaskPair) {
  constexpr int kPairs = 256 * 256;
  Surface picture;
  ASSERT_TRUE(CreateSurface(picture, 2 * kPairs, 1, 24));
  Surface start;
  ASSERT_TRUE(CreateSurface(start, kPairs, 1, 24));
  for (int i = 0; i < kPairs; ++i) {
    const int high = i >> 8;
    SetPixel(picture, i, 0, {high, 255 - high, high ^ 0x5A});
    SetPixel(picture, kPairs + i, 0, {i & 255, 255 - (i & 255), 7});
    // The destination's green byte runs through every value against m too.
    SetPixel(start, i, 0, {(high * 37) & 255, high, 255 - high});
  }
  for (int32_t text = 0; text <= 1; ++text)
    for (int32_t alpha : {-1, 0, 1, 100, 128, 200, 254, 255}) {
      SpriteImage image = Sprite(picture, kTransAlpha, alpha);
      image.stringImage = text;
      Surface dest = start, expected = start;
      ReferenceBlit(image, expected, nullptr, 0, 0, kPairs, 1);
      BlitSprite(image, dest, nullptr, 0, 0, kPairs, 1);
      ASSERT_EQ(dest.pixels, expected.pixels) << "text " << text << " alpha " << alpha;
    }
}

TEST(BlitSpriteTest, WholeImageAlphaIsExactForEveryColourAndAlpha) {
  // 256 pixels of every byte value, keyed and not, for every alpha.
  Surface picture;
  ASSERT_TRUE(CreateSurface(picture, 256, 1, 24));
  Surface start;
  ASSERT_TRUE(CreateSurface(start, 256, 1, 24));
  for (int i = 0; i < 256; ++i) {
    SetPixel(picture, i, 0, {i, 255 - i, i % 3 == 0 ? 9 : i});
    SetPixel(start, i, 0, {255 - i, i, (i * 91) & 255});
  }
  for (int32_t mode : {kTransCopy, kTransKey, kTransLeftUp, kTransRightUp})
    for (int32_t alpha = -1; alpha <= 256; ++alpha) {
      SpriteImage image = Sprite(picture, mode, alpha);
      image.keyB = 30, image.keyG = 225, image.keyR = 9;  // pixel 30
      Surface dest = start, expected = start;
      ReferenceBlit(image, expected, nullptr, 0, 0, 256, 1);
      BlitSprite(image, dest, nullptr, 0, 0, 256, 1);
      ASSERT_EQ(dest.pixels, expected.pixels) << "mode " << mode << " alpha " << alpha;
    }
}

TEST(BlitSpriteTest, AlphaMinusOneAndAlpha255GiveTheSamePixels) {
  std::mt19937 rng(7);
  for (int32_t mode = 0; mode <= 4; ++mode)
    for (int32_t text = 0; text <= 1; ++text) {
      const Surface picture = RandomPicture(rng, 8, 5, 24, 4);
      const Surface start = RandomPicture(rng, 6, 6, 24, 256);
      Surface opaque = start, full = start;
      SpriteImage a = Sprite(picture, mode, -1, 2), b = Sprite(picture, mode, 255, 2);
      a.stringImage = b.stringImage = text;
      BlitSprite(a, opaque, nullptr, 1, 1, 6, 6);
      BlitSprite(b, full, nullptr, 1, 1, 6, 6);
      EXPECT_EQ(opaque.pixels, full.pixels) << "mode " << mode << " text " << text;
      EXPECT_NE(opaque.pixels, start.pixels) << "mode " << mode << " drew nothing";
    }
}

// ---- BlitRotated ----

// 3 x 3 "abc/def/ghi" centred on (2, 2) of a 6 x 6 picture: the radius is
// trunc(sqrt(9 + 9) / 2) = 2, so the box is columns and rows 0..3.
struct TurnCase {
  int rotation;
  std::vector<std::string> expected;
};

TEST(BlitRotatedTest, QuarterTurnsAtNaturalSize) {
  const std::vector<std::string> upright = {"......", ".abc..", ".def..",
                                            ".ghi..", "......", "......"};
  // Positive degrees turn counter-clockwise on screen: the top row goes left.
  const std::vector<std::string> left = {"......", ".cfi..", ".beh..",
                                         ".adg..", "......", "......"};
  const std::vector<std::string> upsideDown = {"......", ".ihg..", ".fed..",
                                               ".cba..", "......", "......"};
  const std::vector<std::string> right = {"......", ".gda..", ".heb..",
                                          ".ifc..", "......", "......"};
  const TurnCase cases[] = {
      {0, upright}, {360, upright}, {-720, upright},   {90, left},
      {450, left},  {-270, left},   {180, upsideDown}, {-180, upsideDown},
      {-90, right}, {270, right},   {630, right},
  };
  for (const TurnCase& c : cases) {
    const SpriteImage image = Sprite(FromGrid({"abc", "def", "ghi"}), kTransCopy, 255);
    Surface dest = Filled(6, 6, kBackground);
    BlitRotated(image, dest, 2, 2, 100, 100, c.rotation, kOpNormal);
    ExpectGrid(dest, c.expected, "rotation " + std::to_string(c.rotation));
  }
}

struct ScaleCase {
  const char* name;
  std::vector<std::string> picture;
  int cx, cy, xScale, yScale;
  std::vector<std::string> expected;
};

TEST(BlitRotatedTest, ScalesPickTheNearestSourcePixelInsideTheBox) {
  const ScaleCase cases[] = {
      // radius trunc(sqrt(16 + 16) / 2) = 2; steps of 0.5 source pixels
      {"double", {"ab", "cd"}, 3, 3, 200, 200, {".....", ".aabb", ".aabb", ".ccdd", ".ccdd"}},
      // radius trunc(sqrt(4 + 16) / 2) = 2: rows 1..4, two of them inside
      {"double width", {"ab", "cd"}, 3, 3, 200, 100, {".....", ".....", ".aabb", ".ccdd", "....."}},
      // radius 1, steps of 2: every other pixel from (0, 0)
      {"half",
       {"abcd", "efgh", "ijkl", "mnop"},
       2,
       2,
       50,
       50,
       {".....", ".ac..", ".ik..", ".....", "....."}},
      // radius trunc(sqrt(4 + 16) / 2) = 2: columns 0..3 hold all four
      {"wide", {"abcd", "efgh"}, 2, 2, 100, 100, {".....", "abcd.", "efgh.", ".....", "....."}},
      // radius trunc(sqrt(2) / 2) = 0: an empty box
      {"one pixel", {"a"}, 2, 2, 100, 100, {".....", ".....", ".....", ".....", "....."}},
      {"zero scale", {"ab", "cd"}, 2, 2, 0, 100, {".....", ".....", ".....", ".....", "....."}},
      {"negative scale",
       {"ab", "cd"},
       2,
       2,
       100,
       -100,
       {".....", ".....", ".....", ".....", "....."}},
      // partly off the picture: the box starts at 0
      {"past the corner",
       {"abc", "def", "ghi"},
       0,
       0,
       100,
       100,
       {"ef...", "hi...", ".....", ".....", "....."}},
      {"far away",
       {"ab", "cd"},
       INT_MIN,
       INT_MAX,
       100,
       100,
       {".....", ".....", ".....", ".....", "....."}},
  };
  for (const ScaleCase& c : cases) {
    const SpriteImage image = Sprite(FromGrid(c.picture), kTransCopy, 255);
    Surface dest = Filled(5, 5, kBackground);
    BlitRotated(image, dest, c.cx, c.cy, c.xScale, c.yScale, 0, kOpNormal);
    ExpectGrid(dest, c.expected, c.name);
  }
}

TEST(BlitRotatedTest, HugeScalesNeitherOverflowNorReadOutside) {
  // Centred on (0, 0) the box's first pixel maps to the middle pixel (1, 1)
  // exactly. At INT_MAX percent a step is far below one source pixel, so
  // that pixel fills the picture; at 1 percent across, the next column is
  // already 100 pixels away.
  struct Case {
    int xScale, yScale;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {INT_MAX, INT_MAX, {"ddddd", "ddddd", "ddddd", "ddddd", "ddddd"}},
      {1, INT_MAX, {"d....", "d....", "d....", "d....", "d...."}},
  };
  for (const Case& c : cases) {
    const SpriteImage image = Sprite(FromGrid({"ab", "cd"}), kTransCopy, 255);
    Surface dest = Filled(5, 5, kBackground);
    BlitRotated(image, dest, 0, 0, c.xScale, c.yScale, 0, kOpNormal);
    ExpectGrid(dest, c.expected,
               "scales " + std::to_string(c.xScale) + " " + std::to_string(c.yScale));
  }
}

TEST(BlitRotatedTest, KeysAreTheCurrentCellsOwnCorners) {
  // Two cells "ab/cd" and "ef/gh" where h has a's colour and d has f's.
  Surface picture = FromGrid({"abef", "cdga"});
  SetPixel(picture, 1, 1, LetterColour('f'));
  struct Case {
    const char* name;
    int32_t mode, cell;
    std::vector<std::string> sprite, rotated;
  };
  const Case cases[] = {
      // The sprite blit keys on the whole picture's top-left 'a' in every
      // cell; the rotating blit on cell 1's own 'e'.
      {"left-up", kTransLeftUp, 1, {"ef", "g."}, {".f", "ga"}},
      // Whole picture's top-right 'f' against cell 0's own top-right 'b'.
      {"right-up", kTransRightUp, 0, {"ab", "c."}, {"a.", "cf"}},
  };
  for (const Case& c : cases) {
    const SpriteImage rotating = Sprite(picture, c.mode, 255, 2, c.cell);
    SpriteImage sprite = rotating;
    Surface spriteDest = Filled(2, 2, kBackground), rotatedDest = Filled(2, 2, kBackground);
    BlitSprite(sprite, spriteDest, nullptr, 0, 0, 2, 2);
    // Centre (1, 1): radius 1, box 0..1, source x = dx + 1.
    BlitRotated(rotating, rotatedDest, 1, 1, 100, 100, 0, kOpNormal);
    ExpectGrid(spriteDest, c.sprite, std::string(c.name) + ", sprite blit");
    ExpectGrid(rotatedDest, c.rotated, std::string(c.name) + ", rotating blit");
  }
}

TEST(BlitRotatedTest, KeyedPixelsStayOutWhenEnlarged) {
  // Each source pixel covers 2 x 2; the key 'a' (top-left) stays out in all.
  const SpriteImage image = Sprite(FromGrid({"ab", "ba"}), kTransLeftUp, 255);
  Surface dest = Filled(5, 5, kBackground);
  BlitRotated(image, dest, 3, 3, 200, 200, 0, kOpNormal);
  ExpectGrid(dest, {".....", "...bb", "...bb", ".bb..", ".bb.."}, "enlarged key");
}

// A 2 x 2 picture of s = (200, 10, 90) (mask blue m = 64 in mode 1) over
// d = (100, 250, 30), centred on (1, 1): every destination pixel is drawn.
struct OpCase {
  int32_t mode, alpha, op;
  Bgr expected;
};

TEST(BlitRotatedTest, OpacityAndOperations) {
  const OpCase cases[] = {
      // e = 255: normal covers, add and subtract by s
      {kTransCopy, 255, kOpNormal, {200, 10, 90}},
      {kTransCopy, 255, kOpAdd, {255, 255, 120}},
      {kTransCopy, 255, kOpSubtract, {0, 240, 0}},
      // e = alpha 100: s x 100 / 255 is (78, 3, 35)
      {kTransCopy, 100, kOpNormal, {138, 154, 53}},
      {kTransCopy, 100, kOpAdd, {178, 253, 65}},
      {kTransCopy, 100, kOpSubtract, {22, 247, 0}},
      {kTransKey, 100, kOpNormal, {138, 154, 53}},
      // mode 1 at full alpha: e = 255 - m = 191
      {kTransAlpha, 255, kOpNormal, {174, 69, 74}},
      {kTransAlpha, 255, kOpAdd, {249, 255, 97}},
      {kTransAlpha, 255, kOpSubtract, {0, 243, 0}},
      {kTransAlpha, -1, kOpNormal, {174, 69, 74}},
      // mode 1 at alpha 100: e = 191 x 100 / 255 = 74
      {kTransAlpha, 100, kOpNormal, {128, 179, 47}},
      {kTransAlpha, 100, kOpAdd, {158, 252, 56}},
      {kTransAlpha, 100, kOpSubtract, {42, 248, 4}},
      // clamped alpha; an unknown operation blends normally
      {kTransCopy, 999, kOpNormal, {200, 10, 90}},
      {kTransCopy, -50, kOpAdd, {100, 250, 30}},
      {kTransCopy, 100, 7, {138, 154, 53}},
  };
  for (const OpCase& c : cases) {
    Surface picture = Filled(c.mode == kTransAlpha ? 4 : 2, 2, {200, 10, 90});
    if (c.mode == kTransAlpha)
      for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x) SetPixel(picture, x, y, {64, 0, 255});
    SpriteImage image = Sprite(std::move(picture), c.mode, c.alpha);
    image.keyB = image.keyG = image.keyR = 0;  // no pixel is the key
    Surface dest = Filled(2, 2, {100, 250, 30});
    BlitRotated(image, dest, 1, 1, 100, 100, 0, c.op);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        ASSERT_EQ(PixelOf(dest, x, y), c.expected) << "mode " << c.mode << " alpha " << c.alpha
                                                   << " op " << c.op << " at " << x << "," << y;
  }
}

TEST(BlitRotatedTest, PalettePicturesAndCells) {
  // Cell 1 of a palette picture "ab/cd" | "ef/gh", a cell beyond the last.
  Surface picture;
  ASSERT_TRUE(CreateSurface(picture, 4, 2, 8));
  for (int i = 0; i < 256; ++i) {
    const Bgr c = LetterColour(static_cast<char>('a' + i % 26));
    for (int k = 0; k < 3; ++k) picture.palette[4 * i + k] = static_cast<uint8_t>(c[k]);
  }
  const uint8_t rows[2][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) picture.Row(y)[x] = rows[y][x];
  SpriteImage image = Sprite(picture, kTransCopy, 255, 2, 9);
  Surface dest = Filled(2, 2, kBackground);
  BlitRotated(image, dest, 1, 1, 100, 100, 0, kOpNormal);
  ExpectGrid(dest, {"ef", "gh"}, "palette cell 1");
  EXPECT_EQ(image.cell, 9);

  image.transMode = kTransAlpha;
  Surface untouched = Filled(2, 2, kBackground);
  BlitRotated(image, untouched, 1, 1, 100, 100, 0, kOpNormal);
  ExpectGrid(untouched, {"..", ".."}, "palette in mode 1");
}

// ---- Colour effects ----

TEST(BlitRotatedTest, AClippedBlitDrawsOnlyInsideWithTheWholesPixels) {
  std::mt19937 rng(7);
  const SpriteImage image = Sprite(RandomPicture(rng, 23, 17, 24, 256), kTransCopy, 200);
  const Surface base = RandomPicture(rng, 64, 48, 24, 256);
  const PixelRect clip{20, 10, 37, 29};
  for (int op : {kOpNormal, kOpAdd, kOpSubtract}) {
    SCOPED_TRACE(op);
    Surface whole = base, part = base;
    BlitRotated(image, whole, 30, 22, 130, 80, 33, op);
    BlitRotated(image, part, 30, 22, 130, 80, 33, op, &clip);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
        ASSERT_EQ(PixelOf(part, x, y), PixelOf(inside ? whole : base, x, y)) << x << "," << y;
      }
  }
}

TEST(ColourEffectsTest, NegativeAndMonochromeInTheirOrder) {
  // Pixel (B, G, R) = (10, 100, 250); monochrome colour R 255, G 128, B 0.
  struct Case {
    const char* name;
    int32_t negative;
    bool monochrome;
    Bgr expected;
  };
  const Case cases[] = {
      {"nothing", 0, false, {10, 100, 250}},
      {"negative", 1, false, {245, 155, 5}},
      {"negative after", 2, false, {245, 155, 5}},
      // g = 360 / 3 = 120: B 0, G 120 x 128 / 255 = 60, R 120
      {"monochrome", 0, true, {0, 60, 120}},
      // inverted (245, 155, 5): g = 135: G 135 x 128 / 255 = 67
      {"negative, then monochrome", 1, true, {0, 67, 135}},
      {"monochrome, then negative", 2, true, {255, 195, 135}},
  };
  for (const Case& c : cases) {
    Surface dest = Filled(5, 3, {10, 100, 250});
    ColourEffects effects;
    effects.negative = c.negative;
    effects.monochrome = c.monochrome;
    effects.monoR = 255, effects.monoG = 128, effects.monoB = 0;
    ApplyColourEffects(dest, PixelRect{1, 1, 3, 2}, effects);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool inside = x >= 1 && x <= 3 && y >= 1;
        ASSERT_EQ(PixelOf(dest, x, y), (inside ? c.expected : Bgr{10, 100, 250}))
            << c.name << " at " << x << "," << y;
      }
  }
}

TEST(ColourEffectsTest, RectanglesAreClippedToThePicture) {
  struct Case {
    PixelRect rect;
    Bgr expected;
  };
  const Case cases[] = {
      {{INT_MIN, -5, INT_MAX, 1}, {245, 155, 5}},
      {{2, 1, 100, 100}, {245, 155, 5}},  // only (2, 1) checked below is inside
      {{3, 0, 9, 1}, {10, 100, 250}},     // right of the picture
      {{2, 1, 1, 0}, {10, 100, 250}},     // inverted
  };
  for (const Case& c : cases) {
    Surface dest = Filled(3, 2, {10, 100, 250});
    ColourEffects effects;
    effects.negative = 1;
    ApplyColourEffects(dest, c.rect, effects);
    EXPECT_EQ(PixelOf(dest, 2, 1), c.expected) << c.rect.x1 << "," << c.rect.y1;
    EXPECT_EQ(PixelOf(dest, 0, 0), (c.rect.x1 < 0 ? c.expected : Bgr{10, 100, 250}));
  }
}

}  // namespace
}  // namespace vrt

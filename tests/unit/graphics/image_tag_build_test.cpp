// Building records from tags without files: reuse and reset, the record's
// settings, the layer and rectangle forms, the filters and the composition
// with a mask file.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "graphics/image_tag.h"
#include "support/reader_fixture.h"

namespace vrt::test {
namespace {

// Holds a pixel's first three bytes in memory order: blue, green, then red. The defaulted == lets
// ASSERT_EQ compare whole pixels, and the operator<< below prints them when a check fails.
struct Bgr {
  int b, g, r;
  bool operator==(const Bgr&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Bgr& p) {
  return o << "(b" << p.b << " g" << p.g << " r" << p.r << ")";
}

// Reads pixel x of row y. The byte offset is BitCount()/8 times x, so a 24-bit pixel spans 3 bytes
// and a 32-bit pixel 4, whose last byte is not read. The helper is only meaningful for whole-byte
// pixels.
Bgr Pixel(const Surface& s, int x, int y) {
  const int bytes = s.BitCount() / 8;
  const uint8_t* p = s.Row(y) + bytes * x;
  return {p[0], p[1], p[2]};
}

// Splits a 0xRRGGBB colour into memory order, low byte first. For example, 0x102030 gives b 0x30,
// g 0x20 and r 0x10.
Bgr BgrOf(int32_t colour) {
  return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

// Fills every byte of pixels, including any row padding, from the caller's generator, so a fixed
// seed repeats the picture. EXPECT is used rather than ASSERT because gtest's ASSERT cannot return
// from a function that returns a value.
Surface RandomSurface(int w, int h, int bits, std::mt19937& rng) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, bits));
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : s.pixels) b = static_cast<uint8_t>(byte(rng));
  return s;
}

class ImageTagBuild : public ReaderTest {
 protected:
  void SetUp() override { SetText("\n"); }

  // Returns StartImageBuild's result. The tests read true as a fresh build being started and false
  // as the record being kept.
  bool Start(SpriteImage& record, const std::string& utf8, ImageTag& tag) {
    return StartImageBuild(e, record, Sj(utf8), tag);
  }
  std::string Error(const std::function<void()>& f) { return ErrorOf(f); }
};

// Repeating the record's tag returns false and only sets cell back to 0. The surface and animStep
// stay as they were. A different tag returns true, unloads the surface and stores the new tag.
TEST_F(ImageTagBuild, TheSameTagAgainOnlyRewindsTheAnimation) {
  SpriteImage record;
  ImageTag tag;
  ASSERT_TRUE(Start(record, ":l/3,160,2;cursor0.bmp", tag));
  // The surface makes Loaded() true, so the checks can show that a repeat tag keeps it.
  ASSERT_TRUE(CreateSurface(record.surface, 30, 10, 24));
  // A non-zero cell and an animStep of -1 let the checks tell a rewind (cell 0, animStep
  // unchanged) from a reset (animStep 1).
  record.cell = 2;
  record.animStep = -1;
  EXPECT_FALSE(Start(record, ":l/3,160,2;cursor0.bmp", tag));
  EXPECT_EQ(record.cell, 0);
  EXPECT_EQ(record.animStep, -1);
  EXPECT_TRUE(record.Loaded());
  // Another tag rebuilds from a reset record.
  EXPECT_TRUE(Start(record, ":l/3,160,2;cursor1.bmp", tag));
  EXPECT_FALSE(record.Loaded());
  EXPECT_EQ(record.animStep, 1);
  EXPECT_EQ(record.tag, ":l/3,160,2;cursor1.bmp");
}

TEST_F(ImageTagBuild, RecordTakesTheTagsSettingsOrTheDefaultMode) {
  // With the default set to alpha, a tag with no mode letter, or an unknown one such as ":x",
  // comes out as kTransAlpha.
  e.graphics.defaultTransMode = kTransAlpha;
  const uint32_t now = e.platform.NowMs();
  struct Case {
    const char* tag;
    int mode, cells, duration, animMode;
    uint32_t clock;
  };
  // A plain file name leaves animClock at 0, while any ":" section stamps it with the current
  // time. ":r/4" gives no duration, so cellDuration is kNoAnimation with animMode 3. A "<…>" list
  // gives kDurationList, and its values are checked below.
  const Case cases[] = {
      {"bg.bmp", kTransAlpha, 1, 0, 0, 0},
      {":c;bg.bmp", kTransCopy, 1, 0, 0, now},
      {":x;bg.bmp", kTransAlpha, 1, 0, 0, now},
      {":l/3,160,2;cursor0.bmp", kTransLeftUp, 3, 160, 2, now},
      {":a/2,100,0;btn.bmp", kTransAlpha, 2, 100, 0, now},
      {":r/4;a.bmp", kTransRightUp, 4, kNoAnimation, 3, now},
      {":l/2,<30,40>,1;a.bmp", kTransLeftUp, 2, kDurationList, 1, now},
  };
  for (const Case& c : cases) {
    SpriteImage record;
    // Any alpha set before the start must come back as -1.
    record.alpha = 77;
    ImageTag tag;
    ASSERT_TRUE(Start(record, c.tag, tag));
    EXPECT_EQ(record.tag, c.tag);
    EXPECT_EQ(record.transMode, c.mode) << c.tag;
    EXPECT_EQ(record.cellCount, c.cells) << c.tag;
    EXPECT_EQ(record.cellDuration, c.duration) << c.tag;
    EXPECT_EQ(record.animMode, c.animMode) << c.tag;
    EXPECT_EQ(record.animClock, c.clock) << c.tag;
    EXPECT_EQ(record.alpha, -1) << c.tag;  // reset
  }
  SpriteImage record;
  ImageTag tag;
  // The tag differs from the last one in the loop, so this is a full build and cellDurations is
  // filled from the list.
  Start(record, ":l/2,<30,40>,1;a.bmp", tag);
  EXPECT_EQ(record.cellDurations, (std::vector<int32_t>{30, 40}));
  // Two alpha cells of a 400-pixel picture: 200 pixels each, 100 of them
  // shown, the next cell every 100 ms.
  Start(record, ":a/2,100,0;btn.bmp", tag);
  ASSERT_TRUE(CreateSurface(record.surface, 400, 20, 24));
  EXPECT_EQ(record.VisibleCellWidth(), 100);
  EXPECT_EQ(record.cellDuration, 100);
  // "#102030" splits into keyR 0x10, keyG 0x20 and keyB 0x30, and selects kTransKey.
  Start(record, ":#102030;a.bmp", tag);
  EXPECT_EQ(record.transMode, kTransKey);
  EXPECT_EQ(std::vector<int>({record.keyR, record.keyG, record.keyB}),
            std::vector<int>({0x10, 0x20, 0x30}));
  Start(record, ":!7;a.bmp", tag);
  EXPECT_EQ(record.keyNumber, 7);
}

TEST_F(ImageTagBuild, LayerFormIsOnePixelInModeZero) {
  // The default is copy, yet the layer form still comes out as kTransLeftUp, the mode ":l" reads
  // as 0.
  e.graphics.defaultTransMode = kTransCopy;
  SpriteImage record;
  ImageTag tag;
  ASSERT_TRUE(Start(record, "*2", tag));
  EXPECT_EQ(tag.form, TagForm::Layer);
  EXPECT_EQ(record.tag, "*2");
  EXPECT_EQ(record.transMode, kTransLeftUp);
  EXPECT_EQ(record.surface.Width(), 1);
  EXPECT_EQ(record.surface.Height(), 1);
  EXPECT_EQ(record.surface.BitCount(), 24);
}

// Each colour gets a strip of width / colours columns, rounded down, filled from the left. Columns
// past the last whole strip stay black. For example, 100/3 gives strips of 33 ending at column 98,
// so column 99 is black. The ">3,2" case has strips of 1, so its third column is black.
TEST_F(ImageTagBuild, RectangleStripsFromTheLeftAndBlackColumnsLeftOver) {
  struct Case {
    const char* tag;
    int width;
    std::vector<int32_t> colours;
  };
  const Case cases[] = {
      {">90,10,#ff0000#00ff00#0000ff", 90, {0xFF0000, 0x00FF00, 0x0000FF}},
      {">100,10,#ff0000#00ff00#0000ff", 100, {0xFF0000, 0x00FF00, 0x0000FF}},
      {">3,2,#123456#abcdef", 3, {0x123456, 0xABCDEF}},
      {">5,1,#010203", 5, {0x010203}},
  };
  for (const Case& c : cases) {
    SpriteImage record;
    ImageTag tag;
    ASSERT_TRUE(Start(record, c.tag, tag));
    ASSERT_EQ(tag.form, TagForm::Rectangle);
    BuildRectangle(record, tag.rectangle);
    ASSERT_TRUE(record.Loaded()) << c.tag;
    // With an empty tag, a later Start with the same rectangle tag cannot be taken as a repeat.
    EXPECT_EQ(record.tag, "");  // never taken for the same tag again
    EXPECT_EQ(record.surface.Width(), c.width);
    EXPECT_EQ(record.surface.BitCount(), 24);
    const int strip = c.width / static_cast<int>(c.colours.size());
    for (int y = 0; y < record.surface.Height(); ++y)
      for (int x = 0; x < c.width; ++x) {
        // For example, in the 90-wide case the strip is 30, so x 45 gives k 1, the green strip.
        const size_t k = static_cast<size_t>(x / strip);
        const Bgr want = k < c.colours.size() ? BgrOf(c.colours[k]) : Bgr{0, 0, 0};
        ASSERT_EQ(Pixel(record.surface, x, y), want) << c.tag << " at " << x << "," << y;
      }
  }
  // The 90-wide case has three 30-pixel strips; the 100-wide case a black
  // last column.
  SpriteImage record;
  // BuildRectangle can also take a TagRectangle directly, without parsing a tag.
  BuildRectangle(record, {100, 10, {0xFF0000, 0x00FF00, 0x0000FF}});
  EXPECT_EQ(Pixel(record.surface, 98, 5), BgrOf(0x0000FF));
  EXPECT_EQ(Pixel(record.surface, 99, 5), (Bgr{0, 0, 0}));
}

TEST_F(ImageTagBuild, RectangleOfNoSizeLeavesTheRecordEmpty) {
  // Zero width, zero height and 100000 by 100000 all leave the record unloaded, with no error
  // thrown.
  for (TagRectangle rect : {TagRectangle{0, 10, {0xFF}}, TagRectangle{10, 0, {0xFF}},
                            TagRectangle{100000, 100000, {0xFF}}}) {
    SpriteImage record;
    BuildRectangle(record, rect);
    EXPECT_FALSE(record.Loaded());
  }
}

// c x n / 255 capped at 255, for a filter value n.
int Filtered(int c, int n) {
  // Integer division truncates before the cap is applied. For example, 200 with 128 gives
  // 25600/255 = 100, and 255 with 300 gives 300, capped to 255.
  return std::min(255, c * n / 255);
}

// A 40-wide alpha surface with two cells has cells of 20 columns, and 10 of each cell are visible.
// Only columns 0–9 change, and only the first three bytes of a pixel, so a 32-bit pixel's fourth
// byte keeps its value. Brightness is applied first and the colour factor second, each truncating.
TEST_F(ImageTagBuild, FiltersChangeOnlyTheFirstCellsVisiblePart) {
  std::mt19937 rng(5);
  struct Case {
    TagFilters filters;
    int bits;
  };
  TagFilters brightness;
  brightness.brightness = 128;
  TagFilters redOnly;
  redOnly.colour = true;
  redOnly.red = 255;
  TagFilters both;
  // A brightness above 255 exercises the cap at 255.
  both.brightness = 300;
  both.colour = true;
  both.red = 77, both.green = 200, both.blue = 255;
  for (Case c : {Case{brightness, 24}, Case{redOnly, 24}, Case{both, 24}, Case{both, 32}}) {
    // Two cells in mode 1: each cell is 20 pixels, 10 of image and 10 of mask.
    SpriteImage record;
    record.surface = RandomSurface(40, 6, c.bits, rng);
    record.transMode = kTransAlpha;
    record.cellCount = 2;
    const Surface before = record.surface;
    ApplyFilters(e, record, c.filters);
    const int bytes = c.bits / 8;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 40; ++x)
        for (int ch = 0; ch < bytes; ++ch) {
          int want = before.Row(y)[bytes * x + ch];
          if (x < 10 && ch < 3) {
            if (c.filters.brightness) want = Filtered(want, *c.filters.brightness);
            // This is indexed by byte position, so blue comes first to match the memory order.
            const int channel[3] = {c.filters.blue, c.filters.green, c.filters.red};
            if (c.filters.colour) want = Filtered(want, channel[ch]);
          }
          ASSERT_EQ(record.surface.Row(y)[bytes * x + ch], want)
              << c.bits << " bits at " << x << "," << y << " channel " << ch;
        }
  }
}

TEST_F(ImageTagBuild, BrightnessHalvesAndTheRedFilterKeepsOnlyRed) {
  SpriteImage record;
  ASSERT_TRUE(CreateSurface(record.surface, 2, 1, 24));
  // The bytes set blue 200, green 100 and red 255.
  record.surface.Row(0)[0] = 200, record.surface.Row(0)[1] = 100, record.surface.Row(0)[2] = 255;
  TagFilters filters;
  filters.brightness = 128;
  ApplyFilters(e, record, filters);
  // At 128, 200 becomes 100, 100 becomes 50 (12800/255 rounded down) and 255 becomes 128.
  EXPECT_EQ(Pixel(record.surface, 0, 0), (Bgr{100, 50, 128}));
  TagFilters red;
  red.colour = true;
  red.red = 255;
  // Green and blue are left at 0 here, so those channels go to 0 and red stays 128×255/255 = 128.
  ApplyFilters(e, record, red);
  EXPECT_EQ(Pixel(record.surface, 0, 0), (Bgr{0, 0, 128}));
}

TEST_F(ImageTagBuild, FiltersRefusePicturesThatAreNotFullColour) {
  TagFilters brightness;
  brightness.brightness = 10;
  TagFilters colour;
  colour.colour = true;
  // 8-, 4- and 16-bit surfaces are all refused, whether the filter is brightness or colour.
  for (int bits : {8, 4, 16}) {
    for (const TagFilters& filters : {brightness, colour}) {
      SpriteImage record;
      ASSERT_TRUE(CreateSurface(record.surface, 8, 8, bits));
      EXPECT_EQ(Error([&] { ApplyFilters(e, record, filters); }),
                "エラー|フルカラー画像以外ではフィルタはかけられません")
          << bits;
    }
  }
  // Without a filter nothing is checked.
  SpriteImage palette;
  ASSERT_TRUE(CreateSurface(palette.surface, 8, 8, 8));
  // Empty filters on an 8-bit surface raise nothing, so the bit-depth check depends on a filter
  // being set.
  EXPECT_EQ(Error([&] { ApplyFilters(e, palette, TagFilters{}); }), "no error");
}

// The 4-wide copy-mode picture becomes 8 wide, with the picture on the left and the mask from
// column 4. The result switches to kTransAlpha, with a visible cell of 4. An 8-bit mask is
// expanded through its palette to 24-bit colours.
TEST_F(ImageTagBuild, MaskFileGoesBesideThePictureAndMakesItAnAlphaPicture) {
  std::mt19937 rng(9);
  SpriteImage record;
  record.surface = RandomSurface(4, 3, 24, rng);
  record.transMode = kTransCopy;
  const Surface picture = record.surface;
  // An 8-bit mask, 3 pixels wide: grey levels through its palette.
  SpriteImage mask;
  ASSERT_TRUE(CreateSurface(mask.surface, 3, 3, 8));
  for (int i = 0; i < 256; ++i)
    for (int ch = 0; ch < 3; ++ch) mask.surface.palette[4 * i + ch] = static_cast<uint8_t>(255 - i);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) mask.surface.Row(y)[x] = static_cast<uint8_t>(10 * x + y);

  ComposeMask(e, record, mask);
  ASSERT_EQ(record.surface.Width(), 8);
  ASSERT_EQ(record.surface.Height(), 3);
  EXPECT_EQ(record.surface.BitCount(), 24);
  EXPECT_EQ(record.transMode, kTransAlpha);
  EXPECT_EQ(record.VisibleCellWidth(), 4);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(record.surface, x, y), Pixel(picture, x, y));
    for (int x = 0; x < 3; ++x) {
      const int grey = 255 - (10 * x + y);
      EXPECT_EQ(Pixel(record.surface, 4 + x, y), (Bgr{grey, grey, grey})) << x << "," << y;
    }
    EXPECT_EQ(Pixel(record.surface, 7, y), (Bgr{0, 0, 0}));  // the mask is narrower
  }
}

// The work picture is 12 wide, twice the 6-pixel picture. Although the mask's visible cell is 10
// columns, only its first 6 columns fit beside the picture, and only the picture's 4 rows are
// checked out of the mask's 5.
TEST_F(ImageTagBuild, MaskIsCopiedAtItsVisibleCellWidthInsideTheWorkPicture) {
  std::mt19937 rng(2);
  // A mask in mode 1 of 20 pixels: 10 visible, wider than the 6-pixel picture.
  SpriteImage record, mask;
  record.surface = RandomSurface(6, 4, 24, rng);
  mask.surface = RandomSurface(20, 5, 24, rng);
  mask.transMode = kTransAlpha;
  ComposeMask(e, record, mask);
  ASSERT_EQ(record.surface.Width(), 12);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(Pixel(record.surface, 6 + x, y), Pixel(mask.surface, x, y));
}

TEST_F(ImageTagBuild, MaskFileRefusesCellsAndSkipsAMissingMask) {
  SpriteImage record, mask;
  ASSERT_TRUE(CreateSurface(record.surface, 4, 4, 24));
  ASSERT_TRUE(CreateSurface(mask.surface, 4, 4, 24));
  // More than one cell is refused before any mask is read.
  record.cellCount = 2;
  EXPECT_EQ(Error([&] { ComposeMask(e, record, mask); }),
            "エラー|画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
  record.cellCount = 1;
  record.transMode = kTransCopy;
  // An empty mask record changes neither the width nor the mode.
  ComposeMask(e, record, SpriteImage{});
  EXPECT_EQ(record.surface.Width(), 4);
  EXPECT_EQ(record.transMode, kTransCopy);
}

}  // namespace
}  // namespace vrt::test

// Glyph rendering: the down-sampling weights, the blend and both shadow
// forms against plain scalar versions of the formulas, the smoothed glyph's
// scratch drawing, and the plain and outlined glyphs.
#include "graphics/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "platform/encoding.h"
#include "support/picture_oracle.h"

namespace vrt {
namespace {

using test::Bgr;
using test::Picture;
using test::PictureOf;

// Every byte of the 24-bit surface gets an independent random value. EXPECT_TRUE only records a
// failed creation, so the function still returns whatever surface it has.
Surface RandomSurface(int w, int h, std::mt19937& rng) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, 24));
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& b : s.pixels) b = static_cast<uint8_t>(byte(rng));
  return s;
}

// zero(rng) draws from 0..3, so about one coverage value in four is forced to 0. The rest are
// uniform bytes, which exercises both the skipped and the blended paths.
GlyphCoverage RandomCoverage(int w, int h, std::mt19937& rng) {
  GlyphCoverage c{w, h, {}};
  std::uniform_int_distribution<int> byte(0, 255), zero(0, 3);
  for (int i = 0; i < w * h; ++i) c.alpha.push_back(zero(rng) == 0 ? 0 : uint8_t(byte(rng)));
  return c;
}

// The blend and the darkening as written: products with integer division.
void OracleBlend(Picture& p, int x, int y, Bgr colour, int a) {
  if (!p.Inside(x, y)) return;
  // Each term is truncated on its own. For example, channel 100, colour 255 and a = 128 give
  // 100*127/255 = 49 plus 255*128/255 = 128, which is 177.
  for (int c = 0; c < 3; ++c)
    p.At(x, y)[c] = std::min(255, p.At(x, y)[c] * (255 - a) / 255 + colour[c] * a / 255);
}
// a = 0 leaves the channel as it was (v*255/255 = v), and a = 255 sets it to 0.
void OracleDarken(Picture& p, int x, int y, int a) {
  if (!p.Inside(x, y)) return;
  for (int c = 0; c < 3; ++c) p.At(x, y)[c] = p.At(x, y)[c] * (255 - a) / 255;
}

TEST(GlyphDownsample, WeightsOneTwoOneOverEachThreeByThreeBlock) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  struct Case {
    int w, h, scratchW, scratchH;
  };
  // The scratch is exactly 3W x 3H in the first two cases. For 26x26 only 78x78 is needed, so the
  // extra columns and rows of the 80x81 scratch must be ignored.
  for (Case c : {Case{1, 1, 3, 3}, Case{8, 5, 24, 15}, Case{26, 26, 80, 81}}) {
    std::vector<uint8_t> pixels(size_t(c.scratchW) * c.scratchH);
    for (auto& p : pixels) p = uint8_t(byte(rng));
    GlyphCoverage out;
    DownsampleCoverage({pixels, c.scratchW, c.scratchH}, c.w, c.h, out);
    ASSERT_EQ(out.width, c.w);
    ASSERT_EQ(out.height, c.h);
    // The weights sum to 16, so the shift by 4 divides by 16. A block that is all 255 gives 255*16
    // >> 4 = 255.
    const int weights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        int sum = 0;
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i)
            sum += weights[j][i] * pixels[size_t(3 * y + j) * c.scratchW + 3 * x + i];
        ASSERT_EQ(out.At(x, y), sum >> 4) << x << "," << y;
      }
  }
}

TEST(GlyphBlend, MatchesTheFormulaWithEveryShadowFormAndClipping) {
  std::mt19937 rng(11);
  // Positions from -14 to 30, with a 12x10 glyph on a 24x18 target, let the glyph hang off every
  // edge. This checks clipping of both the glyph and its shadow.
  std::uniform_int_distribution<int> pos(-14, 30), byte(0, 255), shade(-4, 4);
  const ShadowForm forms[] = {ShadowForm::None, ShadowForm::Offset, ShadowForm::RightNeighbour};
  for (int round = 0; round < 60; ++round) {
    // The rounds cycle through the three forms, 20 rounds each.
    const ShadowForm form = forms[round % 3];
    Surface target = RandomSurface(24, 18, rng);
    Picture expected = PictureOf(target);
    const GlyphCoverage cov = RandomCoverage(12, 10, rng);
    const int x = pos(rng), y = pos(rng), dx = shade(rng), dy = shade(rng);
    const int32_t colour = byte(rng) << 16 | byte(rng) << 8 | byte(rng);
    // colour is packed with red in bits 16..23 and blue in the low byte, and is unpacked here into
    // blue, green, red order.
    const Bgr bgr{colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};

    BlendGlyph(target, x, y, cov, colour, {form, dx, dy});
    // Top row first, left to right; the shadow before or after each pixel.
    for (int py = 0; py < cov.height; ++py)
      for (int px = 0; px < cov.width; ++px) {
        const int a = cov.At(px, py);
        // Darkening and blending do not commute where cells overlap. The oracle therefore replays
        // the exact per-pixel order, and a shadow can land on a pixel that is blended later or was
        // blended already.
        if (form == ShadowForm::Offset) OracleDarken(expected, x + px + dx, y + py + dy, a);
        OracleBlend(expected, x + px, y + py, bgr, a);
        // This shadow lands on x+1, which the next pixel in the row then blends over.
        if (form == ShadowForm::RightNeighbour) OracleDarken(expected, x + px + 1, y + py, a);
      }
    const Picture got = PictureOf(target);
    ASSERT_EQ(got.pixels, expected.pixels) << "round " << round << " at " << x << "," << y;
  }
}

TEST(GlyphBlend, ChangesOnlyTheCellOrAlsoTheColumnRightOfItWithTheDefaultShadow) {
  GlyphCoverage full{4, 3, std::vector<uint8_t>(12, 255)};
  for (ShadowForm form : {ShadowForm::None, ShadowForm::RightNeighbour}) {
    Surface s;
    ASSERT_TRUE(CreateSurface(s, 10, 6, 24));
    std::fill(s.pixels.begin(), s.pixels.end(), uint8_t{100});
    BlendGlyph(s, 2, 1, full, 0xFFFFFF, {form, 0, 0});
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool cell = x >= 2 && x < 6 && y >= 1 && y < 4;
        const bool shadow = form == ShadowForm::RightNeighbour && x == 6 && y >= 1 && y < 4;
        // At full alpha the blend gives 255*255/255 = 255. Each inner column's shadow is
        // overwritten by the next blend, so only column 6, right of the cell, stays darkened to 0.
        const int want = cell ? 255 : shadow ? 0 : 100;
        // Only the blue byte of each pixel is compared.
        ASSERT_EQ(s.Row(y)[3 * x], want) << x << "," << y;
      }
  }
}

TEST(GlyphBlend, ZeroCoverageLeavesThePictureAsItWas) {
  std::mt19937 rng(3);
  Surface s = RandomSurface(8, 8, rng);
  const std::vector<uint8_t> before = s.pixels;
  GlyphCoverage none{8, 8, std::vector<uint8_t>(64, 0)};
  BlendGlyph(s, 0, 0, none, 0xFF00FF, {ShadowForm::Offset, 1, 1});
  // With a = 0 both the darkening and the blend return each channel unchanged, for either shadow
  // form.
  BlendGlyph(s, 0, 0, none, 0xFF00FF, {ShadowForm::RightNeighbour, 0, 0});
  EXPECT_EQ(s.pixels, before);
}

class SmoothGlyphTest : public ::testing::Test {
 protected:
  FontRasterizer fonts;
  // The same scratch is reused by every SmoothGlyph call in a test.
  GlyphScratch scratch;

  // The scratch drawn directly: 3W x 3H, the font of height 3H and width
  // 3W / 2, bold again one pixel to the right; then the weights.
  GlyphCoverage Expected(const GlyphStyle& style, const std::string& cell) {
    // For a 24x24 style the scratch is 72x72 and the font is 72 tall and 36 wide.
    const int sw = 3 * style.width, sh = 3 * style.height;
    std::vector<uint8_t> pixels(size_t(sw) * sh, 0);
    const GlyphFont font{style.face, sh, sw / 2, style.bold};
    CoverageCanvas canvas{pixels, sw, sh};
    for (int pass = 0; pass < (style.bold ? 2 : 1); ++pass) {
      // The bold pass starts one pixel right of the first pass and draws the whole cell again.
      int x = pass;
      for (size_t i = 0; i < cell.size(); ++i) {
        // A Shift-JIS lead byte and the byte after it form one character. Draw returns the
        // advance, which moves x on.
        const bool pair = IsSjisLead(static_cast<unsigned char>(cell[i]));
        x += fonts.Draw(font, cell.substr(i, pair ? 2 : 1), canvas, x, 0);
        if (pair) ++i;
      }
    }
    GlyphCoverage out;
    DownsampleCoverage(canvas, style.width, style.height, out);
    return out;
  }

  static long Sum(const GlyphCoverage& c) {
    long s = 0;
    for (uint8_t a : c.alpha) s += a;
    return s;
  }
};

TEST_F(SmoothGlyphTest, DrawsAtThreeTimesTheSizeAndBoldTwice) {
  struct Case {
    const char* cell;
    int w, h;
    bool bold;
  };
  const Case cases[] = {{"あ", 24, 24, false},
                        {"漢", 26, 26, true},
                        {"AB", 20, 22, false},
                        {"Ag", 16, 16, true},
                        {"ｱｲ", 18, 18, false}};
  for (const Case& c : cases) {
    const GlyphStyle style{Sj("ＭＳ ゴシック"), c.w, c.h, c.bold};
    GlyphCoverage got;
    SmoothGlyph(fonts, style, Sj(c.cell), scratch, got);
    const GlyphCoverage want = Expected(style, Sj(c.cell));
    EXPECT_EQ(got.width, c.w);
    EXPECT_EQ(got.height, c.h);
    EXPECT_EQ(got.alpha, want.alpha) << c.cell;
    // The glyph must cover at least as much as 20 fully opaque pixels.
    EXPECT_GT(Sum(got), 255L * 20) << c.cell;
  }
}

TEST_F(SmoothGlyphTest, BoldCoversMoreThanRegularAndSpacesNothing) {
  GlyphCoverage regular, bold, space;
  SmoothGlyph(fonts, {Sj("ＭＳ ゴシック"), 24, 24, false}, Sj("永"), scratch, regular);
  SmoothGlyph(fonts, {Sj("ＭＳ ゴシック"), 24, 24, true}, Sj("永"), scratch, bold);
  SmoothGlyph(fonts, {Sj("ＭＳ ゴシック"), 24, 24, true}, Sj("　"), scratch, space);
  // Integer division: bold must exceed regular by more than a tenth.
  EXPECT_GT(Sum(bold), Sum(regular) * 11 / 10);
  EXPECT_EQ(Sum(space), 0);
  // A blank character still yields a box of the full cell width.
  EXPECT_EQ(space.width, 24);
}

TEST_F(SmoothGlyphTest, ASizeThatCannotBeDrawnGivesAnEmptyBox) {
  // The cases are a zero width, a negative height and a size too large to draw.
  for (auto [w, h] : {std::pair{0, 24}, std::pair{24, -1}, std::pair{100000, 100000}}) {
    GlyphCoverage out;
    SmoothGlyph(fonts, {Sj("ＭＳ ゴシック"), w, h, false}, Sj("あ"), scratch, out);
    // A product of zero means at least one dimension is zero.
    EXPECT_EQ(out.width * out.height, 0);
    EXPECT_TRUE(out.alpha.empty());
  }
}

TEST_F(SmoothGlyphTest, PlainGlyphIsTheCoverageOfHalfOrMoreAtTheCellSize) {
  const GlyphStyle style{Sj("ＭＳ ゴシック"), 24, 24, false};
  PlainGlyph glyph;
  RasterizePlain(fonts, style, Sj("漢"), glyph);
  ASSERT_GT(glyph.width, 0);
  // The same character drawn directly at height 24 and width 12.
  std::vector<uint8_t> pixels(60 * 60, 0);
  // The reference is drawn at the same (10,10) offset that DrawPlainGlyph uses below.
  fonts.Draw({style.face, 24, 12, false}, Sj("漢"), {pixels, 60, 60}, 10, 10);

  Surface s;
  ASSERT_TRUE(CreateSurface(s, 60, 60, 24));
  DrawPlainGlyph(s, 10, 10, glyph, 0x123456);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      // Coverage of 128 or more counts as on.
      const bool on = pixels[size_t(y) * 60 + x] >= 128;
      const uint8_t* p = s.Row(y) + 3 * x;
      // 0x123456 is stored blue first: 0x56, 0x34, 0x12. The test expects every pixel that is off
      // to be 0.
      ASSERT_EQ(p[0], on ? 0x56 : 0) << x << "," << y;
      ASSERT_EQ(p[1], on ? 0x34 : 0);
      ASSERT_EQ(p[2], on ? 0x12 : 0);
    }
}

TEST_F(SmoothGlyphTest, OutlinedGlyphIsBlackAtFourOffsetsUnderTheColour) {
  PlainGlyph glyph;
  RasterizePlain(fonts, {Sj("ＭＳ ゴシック"), 20, 20, true}, Sj("田"), glyph);
  ASSERT_GT(glyph.width, 0);
  Surface s;
  ASSERT_TRUE(CreateSurface(s, 30, 30, 24));
  std::fill(s.pixels.begin(), s.pixels.end(), uint8_t{0x80});
  DrawOutlinedGlyph(s, 3, 2, glyph, 0xFFFFFF);

  Picture expected{30, 30, std::vector<Bgr>(900, Bgr{0x80, 0x80, 0x80})};
  // Only set glyph pixels are painted, shifted by the glyph's left and top. Any that fall outside
  // the picture are dropped.
  auto paint = [&](int x, int y, int v) {
    for (int gy = 0; gy < glyph.height; ++gy)
      for (int gx = 0; gx < glyph.width; ++gx)
        if (glyph.At(gx, gy) && expected.Inside(x + glyph.left + gx, y + glyph.top + gy))
          expected.At(x + glyph.left + gx, y + glyph.top + gy) = {v, v, v};
  };
  // The four black copies sit one pixel above, left, right and below (3,3). The colour is painted
  // last at (3,3), one row below the given position, so it covers the outline where they overlap.
  paint(3, 2, 0);
  paint(2, 3, 0);
  paint(4, 3, 0);
  paint(3, 4, 0);
  paint(3, 3, 255);
  EXPECT_EQ(PictureOf(s).pixels, expected.pixels);
}

}  // namespace
}  // namespace vrt

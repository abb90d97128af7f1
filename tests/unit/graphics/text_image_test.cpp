// Text images: their size and record settings, and their pixels in every
// glyph type, computed from the formulas (type 3 from the test glyph
// library's pattern).
#include "graphics/text_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "graphics/glyphs.h"
#include "support/game_fixture.h"
#include "support/reader_fixture.h"

namespace vrt::test {
namespace {

using Bgr = std::array<int, 3>;

// A row-major picture of blue, green, red triples into which the expected cells are drawn. At does
// no bounds check, so callers test Inside first wherever a position can fall outside.
struct Picture {
  int width = 0, height = 0;
  std::vector<Bgr> pixels;
  Picture(int w, int h, Bgr fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Bgr& At(int x, int y) { return pixels[size_t(y) * width + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Splits a 0xRRGGBB colour into blue, green, red order: 0xFF8000 gives {0x00, 0x80, 0xFF}.
Bgr BgrOf(int32_t colour) {
  return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

// Reads three bytes per pixel from a 24-bit row, in the same blue, green, red order.
Bgr PixelOf(const Surface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

class TextImageTest : public ReaderTest {
 protected:
  void SetUp() override { SetText("\n"); }

  // The tag is converted with Sj before parsing. It must parse as a text tag, and BuildTextImage
  // then fills the record.
  SpriteImage Build(const std::string& utf8Tag) {
    SpriteImage record;
    ImageTag tag;
    EXPECT_TRUE(StartImageBuild(e, record, Sj(utf8Tag), tag));
    EXPECT_EQ(tag.form, TagForm::Text) << utf8Tag;
    BuildTextImage(e, record, tag.textImage);
    return record;
  }

  // The cell `k` of the record as two pictures: colour half and mask half.
  void ExpectCell(const SpriteImage& record, int k, Picture& image, Picture& mask,
                  const std::string& what) {
    // Cell k takes 2w columns starting at x = 2kw: the colour half first, then the mask half.
    // ASSERT stops at the first wrong pixel.
    const int w = image.width;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(PixelOf(record.surface, 2 * k * w + x, y), image.At(x, y))
            << what << ": cell " << k << " image at " << x << "," << y;
        ASSERT_EQ(PixelOf(record.surface, 2 * k * w + w + x, y), mask.At(x, y))
            << what << ": cell " << k << " mask at " << x << "," << y;
      }
  }
};

TEST_F(TextImageTest, SizeFromTheTagSpfontOrTheWindowWithShadowAndOutline) {
  struct Case {
    const char* what;
    const char* tag;
    int shadow;
    bool shade;
    int shadeX, shadeY;
    bool spfont;
    int mojiType;
    int width, height, cells;
  };
  // The window's font: 26 x 26, advance 26. spfont: 20 x 22, advance 24.
  const Case cases[] = {
      {"sizes, no shadow", ":s/24,24,0;#ffffff#000000あいうえ", 0, false, 0, 0, false, 0,
       8 * 24 / 2 * 2 * 2, 24, 2},
      {"default shadow", ":s/24,24,0;#ffffff#000000あいうえ", 1, false, 0, 0, false, 0,
       (96 + 1) * 2 * 2, 24, 2},
      {"shade distance", ":s/24,24,0;#ffffffあいうえ", 1, true, 2, 3, false, 0, (96 + 2) * 2, 27,
       1},
      {"negative shade with sizes", ":s/24,24,0;#ffffffあいうえ", 1, true, -2, -3, false, 0,
       (96 - 2) * 2, 21, 1},
      {"shade without shadow", ":s/24,24,0;#ffffffあいうえ", 0, true, 5, 5, false, 0, 96 * 2, 24,
       1},
      {"negative shade, window font", ":s#ffffffあいうえ", 1, true, -2, -3, false, 0, 104 * 2, 26,
       1},
      {"positive shade, window font", ":s#ffffffあいうえ", 1, true, 5, 4, false, 0, 109 * 2, 30, 1},
      {"negative shade, spfont", ":s#ffffffあいうえ", 1, true, -2, -3, true, 0, (96 - 2) * 2, 19,
       1},
      {"spfont, default shadow", ":s#ffffffあいうえ", 0, false, 0, 0, true, 0, (96 + 1) * 2, 22, 1},
      {"outlined", ":s/24,24,0,2;#ffffffあいうえ", 0, false, 0, 0, false, 0, 98 * 2, 26, 1},
      {"outlined by mojitype", ":s/24,24,0;#ffffffあいうえ", 0, false, 0, 0, false, 2, 98 * 2, 26,
       1},
      {"advance below the width", ":s/24,24,-4;#ffffffあいうえ", 0, false, 0, 0, false, 0,
       (80 + 4) * 2, 24, 1},
      {"single bytes", ":s/10,10,0;#ffffffabc", 0, false, 0, 0, false, 0, 15 * 2, 10, 1},
      {"twelve colours",
       ":s/24,24,0;#000001#000002#000003#000004#000005#000006#000007#000008"
       "#000009#00000a#00000b#00000c",
       0, false, 0, 0, false, 0, 84 * 2 * 11, 24, 11},
  };
  // A cell half is bytes × advance / 2 wide, with advance the width plus the tag's third value.
  // Four two-byte characters at 24 give 8 × 24 / 2 = 96, doubled for the mask half and again for
  // two colours. A shadow adds 1. A shade distance adds shadeX and shadeY, so -2,-3 gives 94 and
  // 21 with sizes or spfont; with the window font, a negative distance changes neither 104 nor 26.
  for (const Case& c : cases) {
    e.text.window.shadow = c.shadow;
    e.graphics.shadeSet = c.shade;
    e.graphics.shadeX = c.shadeX;
    e.graphics.shadeY = c.shadeY;
    e.graphics.stringFont = StringImageFont{};
    // The fields in order are set, face, width, height, stepX, stepY, bold and shadow. This shadow
    // of 1 adds its pixel even when the window has none, giving 97.
    if (c.spfont) e.graphics.stringFont = {true, Sj("ＭＳ 明朝"), 20, 22, 24, 30, 0, 1};
    e.text.mojiType = c.mojiType;
    const SpriteImage record = Build(c.tag);
    ASSERT_TRUE(record.Loaded()) << c.what;
    // An outline adds 2 each way (98 and 26), from the tag's fourth value 2 or from mojiType 2. An
    // advance below the width adds the difference back: 8 × 20 / 2 + 4 = 84. Single bytes give 3 ×
    // 10 / 2 = 15.
    EXPECT_EQ(record.surface.Width(), c.width) << c.what;
    EXPECT_EQ(record.surface.Height(), c.height) << c.what;
    // Twelve colour codes and no text give 11 cells of 84 = 7 × 24 / 2, so the last seven-byte
    // code is laid out as text.
    EXPECT_EQ(record.cellCount, c.cells) << c.what;
    // Every text image is recorded as a string image in alpha mode, at cell 0, with duration
    // 0xFFFFFF and mode 3, and its clock set to the build time.
    EXPECT_EQ(record.stringImage, 1);
    EXPECT_EQ(record.transMode, kTransAlpha);
    EXPECT_EQ(record.cell, 0);
    EXPECT_EQ(record.cellDuration, 0xFFFFFF);
    EXPECT_EQ(record.animMode, 3);
    EXPECT_EQ(record.animClock, e.platform.NowMs());
    // The visible cell is the colour half of one cell.
    EXPECT_EQ(record.VisibleCellWidth(), c.width / c.cells / 2) << c.what;
  }
}

TEST_F(TextImageTest, TextFromAStringVariable) {
  e.text.window.shadow = 0;
  e.script.vars.strVars[5] = Sj("あいうえお");
  const SpriteImage record = Build(":s/10,10,0;#ffffff$5");
  // $5 holds five two-byte characters: 10 × 10 / 2 = 50, doubled for the mask half.
  EXPECT_EQ(record.surface.Width(), 10 * 10 / 2 * 2);
}

TEST_F(TextImageTest, NoPictureWhenTheSizeIsNotPositive) {
  e.text.window.shadow = 0;
  // A negative advance: 8 x (24 - 34) / 2 + 34 is below 1.
  for (const char* tag : {":s/24,0,0;#ffffffあ", ":s/24,24,-34;#ffffffあいうえ", ":s#ffffff",
                          ":s/-30,24,0;#ffffffあい"}) {
    // The cases are height 0, the negative advance, a colour with no text, and a negative width.
    const SpriteImage record = Build(tag);
    EXPECT_FALSE(record.Loaded()) << tag;
  }
}

// What the test glyph library writes for a pixel (see tests/fixtures/fontlib.c).
std::array<int, 4> GlyphLibraryPixel(const std::string& glyph, int x, int y, int32_t colour,
                                     size_t faceLength) {
  // Returns the mask byte, red, green and blue for glyph pixel x,y. The mask byte sums the glyph's
  // first two bytes, the position and the face length; each colour byte is mixed with x, y or
  // both.
  const int red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
  return {(static_cast<unsigned char>(glyph[0]) + static_cast<unsigned char>(glyph[1]) + 7 * x +
           13 * y + static_cast<int>(faceLength)) &
              0xFF,
          (red ^ x) & 0xFF, (green ^ y) & 0xFF, (blue + x + y) & 0xFF};
}

TEST_F(TextImageTest, GlyphLibraryFillsTheColourAndTheMasksBlueByte) {
  e.text.window.shadow = 0;
  e.text.glyphLibrary = VRT_FONTLIB;
  // Glyphs 6 x 5 with an advance of 8. The space takes no place; the last
  // byte, paired with the end of the text, is not drawn.
  const std::vector<int32_t> colours = {0x102030, 0x405060};
  // あ, space, い and a make six bytes, so 6 × 8 / 2 = 24 per half; two colours give two cells.
  const SpriteImage record = Build(":s/6,5,2,3;#102030#405060あ いa");
  const int w = 6 * 8 / 2;
  ASSERT_EQ(record.surface.Width(), w * 2 * 2);
  const std::string glyphs[] = {Sj("あ"), Sj("い")};
  const size_t face = e.text.currentFace.size();
  for (int k = 0; k < 2; ++k) {
    // Pixels not written stay black in the colour half and white in the mask half.
    Picture image(w, 5, {0, 0, 0}), mask(w, 5, {255, 255, 255});
    for (int n = 0; n < 2; ++n)
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
          const auto p = GlyphLibraryPixel(glyphs[n], x, y, colours[k], face);
          // Glyph n sits at 8n, since the space before い takes no place. The library's blue, green
          // and red go straight into the colour half.
          image.At(8 * n + x, y) = {p[3], p[2], p[1]};
          // Only the mask's blue byte takes the library value, inverted; green and red stay 255.
          mask.At(8 * n + x, y)[0] = 255 - p[0];
        }
    ExpectCell(record, k, image, mask, "type 3");
  }
}

TEST_F(TextImageTest, GlyphLibraryIsFoundByItsWindowsNameInAnyCase) {
  GameDir dir;
  // The library is copied as FontLib.so but named fontlib.DLL, so the lookup must match the copied
  // file from its .DLL name without regard to case.
  std::filesystem::copy_file(VRT_FONTLIB, dir.path() + "/FontLib.so");
  e.text.window.shadow = 0;
  e.text.glyphLibrary = dir.path() + "/fontlib.DLL";
  const SpriteImage record = Build(":s/2,1,0,3;#000000あ");
  ASSERT_TRUE(record.Loaded());
  // Pixel 1,0 of a one-glyph image in black, compared with the library formula.
  const auto p = GlyphLibraryPixel(Sj("あ"), 1, 0, 0, e.text.currentFace.size());
  EXPECT_EQ(PixelOf(record.surface, 1, 0), (Bgr{p[3], p[2], p[1]}));
}

TEST_F(TextImageTest, GlyphLibraryMissingIsReported) {
  e.text.glyphLibrary.clear();
  // With no library set, the message asks for dllfont. A name that does not load reports that the
  // Font function cannot be called.
  EXPECT_EQ(ErrorOf([&] { Build(":s/6,5,0,3;#ffffffあ"); }),
            "エラー|文字タイプ3の画像には、dllfontでフォントライブラリを指定してください。");
  e.text.glyphLibrary = "nosuchfont.dll";
  EXPECT_EQ(ErrorOf([&] { Build(":s/6,5,0,3;#ffffffあ"); }),
            "エラー|フォントライブラリnosuchfont.dllのFont関数を呼び出せません。");
}

// Types 0 to 2 drawn with the formulas on plain pictures.
class DrawnTextImage : public TextImageTest {
 protected:
  // Reused by every SmoothGlyph call of a check.
  GlyphScratch scratch;

  // Smoothed: the mask is the text in black on white, each colour is drawn
  // over the colour before it on a picture cleared once.
  void CheckSmoothed(const std::string& what, GlyphShadow shadow) {
    const std::vector<int32_t> colours = {0xFF8000, 0x3060C0, 0xFFFFFF};
    // The advance is 12 + 3 = 15. Three colours make three cells of two halves each, hence Width()
    // / 6. The full-width space is drawn like any other glyph.
    const SpriteImage record = Build(":s/12,14,3,0;#ff8000#3060c0#ffffffあい　漢");
    const int advance = 15;
    const std::string glyphs[] = {Sj("あ"), Sj("い"), Sj("　"), Sj("漢")};
    const int w = record.surface.Width() / 6, h = record.surface.Height();
    std::vector<GlyphCoverage> coverage(4);
    // The same coverage the build uses, with the window's bold flag.
    for (int n = 0; n < 4; ++n)
      SmoothGlyph(e.fonts, {e.text.currentFace, 12, 14, e.text.window.bold != 0}, glyphs[n], scratch,
                  coverage[n]);

    // Blends colour c over each pixel by coverage a in integer steps; with a = 128, white over
    // black gives 0 × 127 / 255 + 255 × 128 / 255 = 128. An offset shadow darkens its pixel before
    // the glyph is drawn, a right-neighbour shadow after it. Pixels outside the picture are
    // skipped.
    auto draw = [&](Picture& p, int32_t colour) {
      const Bgr c = BgrOf(colour);
      for (int n = 0; n < 4; ++n)
        for (int py = 0; py < 14; ++py)
          for (int px = 0; px < 12; ++px) {
            const int a = coverage[n].At(px, py), x = n * advance + px;
            auto darken = [&](int dx, int dy) {
              if (!p.Inside(dx, dy)) return;
              for (int ch = 0; ch < 3; ++ch) p.At(dx, dy)[ch] = p.At(dx, dy)[ch] * (255 - a) / 255;
            };
            if (shadow.form == ShadowForm::Offset) darken(x + shadow.dx, py + shadow.dy);
            if (p.Inside(x, py))
              for (int ch = 0; ch < 3; ++ch)
                p.At(x, py)[ch] =
                    std::min(255, p.At(x, py)[ch] * (255 - a) / 255 + c[ch] * a / 255);
            if (shadow.form == ShadowForm::RightNeighbour) darken(x + 1, py);
          }
    };
    // The mask is the text in black on white. The image is never cleared between colours, so cell
    // k holds colours 0 to k drawn over one another.
    Picture mask(w, h, {255, 255, 255}), image(w, h, {0, 0, 0});
    draw(mask, 0);
    for (int k = 0; k < 3; ++k) {
      draw(image, colours[k]);
      ExpectCell(record, k, image, mask, what);
    }
  }
};

TEST_F(DrawnTextImage, SmoothedWithTheDefaultShadow) {
  e.text.window.shadow = 1;
  e.text.window.bold = 1;
  // Bold 1 reaches SmoothGlyph through window.bold.
  CheckSmoothed("right-neighbour shadow", {ShadowForm::RightNeighbour, 0, 0});
}

TEST_F(DrawnTextImage, SmoothedWithAShadeDistance) {
  e.text.window.shadow = 1;
  e.text.window.bold = 0;
  e.graphics.shadeSet = true;
  e.graphics.shadeX = 2;
  e.graphics.shadeY = 1;
  CheckSmoothed("shade distance", {ShadowForm::Offset, 2, 1});
  e.graphics.shadeX = -1;
  e.graphics.shadeY = -2;
  // Negative offsets darken pixels up and to the left; those that fall outside the picture are
  // skipped.
  CheckSmoothed("negative shade distance", {ShadowForm::Offset, -1, -2});
}

TEST_F(DrawnTextImage, SmoothedWithoutShadow) {
  e.text.window.shadow = 0;
  CheckSmoothed("no shadow", {});
}

TEST_F(DrawnTextImage, PlainAndOutlinedGlyphsTakeTheColourWhereTheyAreDrawn) {
  e.text.window.shadow = 0;
  for (int type : {1, 2}) {
    // Glyphs are 16 x 16 with advance 18: type 1 plain, type 2 outlined.
    const std::string tag = ":s/16,16,2," + std::to_string(type) + ";#ffc000#2040ff漢字";
    const SpriteImage record = Build(tag);
    const int w = record.surface.Width() / 4, h = record.surface.Height();
    // 4 bytes × 18 / 2 = 36, plus 2 for the outline.
    ASSERT_EQ(w, 4 * 18 / 2 + (type == 2 ? 2 : 0));
    PlainGlyph glyphs[2];
    RasterizePlain(e.fonts, {e.text.currentFace, 16, 16, e.text.window.bold != 0}, Sj("漢"), glyphs[0]);
    RasterizePlain(e.fonts, {e.text.currentFace, 16, 16, e.text.window.bold != 0}, Sj("字"), glyphs[1]);
    // Writes colour c on each set pixel of glyph n, placed at x,y with its left and top offsets.
    auto paint = [&](Picture& p, int n, int x, int y, Bgr c) {
      const PlainGlyph& g = glyphs[n];
      for (int gy = 0; gy < g.height; ++gy)
        for (int gx = 0; gx < g.width; ++gx)
          if (g.At(gx, gy) && p.Inside(x + g.left + gx, y + g.top + gy))
            p.At(x + g.left + gx, y + g.top + gy) = c;
    };
    auto draw = [&](Picture& p, int32_t colour) {
      for (int n = 0; n < 2; ++n) {
        if (type == 1) {
          paint(p, n, 18 * n, 0, BgrOf(colour));
          continue;
        }
        // The outline is the glyph in black, shifted one pixel up, left, right and down around
        // position x,1. The glyph is then drawn in colour at x,1.
        const int x = 1 + 18 * n;
        for (auto [dx, dy] : {std::pair{0, 0}, {-1, 1}, {1, 1}, {0, 2}})
          paint(p, n, x + dx, dy, {0, 0, 0});
        paint(p, n, x, 1, BgrOf(colour));
      }
    };
    Picture mask(w, h, {255, 255, 255}), image(w, h, {0, 0, 0});
    draw(mask, 0);
    draw(image, 0xFFC000);
    ExpectCell(record, 0, image, mask, tag);
    // The same pixels are painted, so drawing the second colour over the first gives cell 1's
    // expected image.
    draw(image, 0x2040FF);
    ExpectCell(record, 1, image, mask, tag);
  }
}

}  // namespace
}  // namespace vrt::test

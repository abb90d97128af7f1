// The font rasteriser: faces found by the names games use, cell metrics,
// bold, and drawing kept inside the canvas.
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/encoding.h"

namespace vrt {
namespace {

class FontsTest : public ::testing::Test {
 protected:
  FontRasterizer fonts;

  // A canvas of the size inside a larger buffer whose guard bytes around it
  // must stay untouched.
  struct GuardedCanvas {
    static constexpr size_t kGuard = 4096;
    std::vector<uint8_t> buffer;
    int width, height;
    GuardedCanvas(int w, int h, uint8_t fill = 0)
        : buffer(kGuard * 2 + static_cast<size_t>(w) * h, 0xA5), width(w), height(h) {
      std::fill_n(buffer.begin() + kGuard, static_cast<size_t>(w) * h, fill);
    }
    CoverageCanvas View() {
      return {{buffer.data() + kGuard, size_t(width) * height}, width, height};
    }
    uint8_t At(int x, int y) const { return buffer[kGuard + size_t(y) * width + x]; }
    bool GuardsIntact() const {
      for (size_t i = 0; i < kGuard; ++i)
        if (buffer[i] != 0xA5 || buffer[buffer.size() - 1 - i] != 0xA5) return false;
      return true;
    }
    long Sum() const { return std::accumulate(buffer.begin() + kGuard, buffer.end() - kGuard, 0L); }
  };

  GlyphFont Gothic(int height, int width, bool bold = false) {
    return GlyphFont{Sj("ＭＳ ゴシック"), height, width, bold};
  }
};

TEST_F(FontsTest, FaceNamesResolveToInstalledFacesAndJapaneseFacesOfTheirKind) {
  struct Case {
    const char* name;  // UTF-8
    const char* face;
  };
  const Case cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAGothic"},
      {"MS Gothic", "IPAGothic"},
      {"ＭＳ 明朝", "IPAMincho"},
      {"MS Mincho", "IPAMincho"},
      {"ＨＧ明朝Ｅ", "IPAMincho"},
      {"No Such Face", "IPAGothic"},
      {"", "IPAGothic"},
      // An installed family is taken as it is, without regard to case.
      {"IPAPMincho", "IPAPMincho"},
      {"ipapgothic", "IPAPGothic"},
  };
  for (const Case& c : cases) EXPECT_EQ(fonts.FaceFor(Sj(c.name)), c.face) << c.name;
}

TEST_F(FontsTest, GothicFaceDrawsKanjiInsideItsCell) {
  GuardedCanvas canvas(40, 40);
  const int advance = fonts.Draw(Gothic(26, 13), Sj("漢"), canvas.View(), 0, 0);
  EXPECT_EQ(advance, 26);
  // Drawn, and only within the full-width cell of 26 x 26 pixels.
  long inside = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) (x < 26 && y < 26 ? inside : outside) += canvas.At(x, y);
  EXPECT_GT(inside, 255 * 60);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(canvas.GuardsIntact());
}

TEST_F(FontsTest, HalfWidthCharactersAdvanceTheWidthAndFullWidthOnesTwice) {
  struct Case {
    int height, width;
  };
  for (Case c : {Case{26, 13}, Case{24, 12}, Case{16, 8}, Case{78, 39}, Case{30, 10}}) {
    GuardedCanvas canvas(200, 100);
    EXPECT_EQ(fonts.Draw(Gothic(c.height, c.width), "A", canvas.View(), 0, 0), c.width)
        << c.height << "x" << c.width;
    EXPECT_EQ(fonts.Draw(Gothic(c.height, c.width), Sj("あ"), canvas.View(), 0, 0), 2 * c.width)
        << c.height << "x" << c.width;
    // Half-width katakana is half-width too.
    EXPECT_EQ(fonts.Draw(Gothic(c.height, c.width), "\xB1", canvas.View(), 0, 0), c.width);
  }
}

TEST_F(FontsTest, TheWidthScalesTheGlyphSideways) {
  // The same height, twice the width: the ink is about twice as wide.
  auto inkWidth = [&](int width) {
    GuardedCanvas canvas(120, 40);
    fonts.Draw(Gothic(30, width), Sj("国"), canvas.View(), 0, 0);
    int left = 120, right = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x)
        if (canvas.At(x, y) >= 128) left = std::min(left, x), right = std::max(right, x);
    return right - left + 1;
  };
  const int narrow = inkWidth(10), wide = inkWidth(20);
  EXPECT_GT(wide, narrow * 17 / 10);
  EXPECT_LT(wide, narrow * 23 / 10);
}

TEST_F(FontsTest, BaselineLiesAtTheScaledAscentAndDescendersStayInTheCell) {
  // IPAGothic: ascent 1802 and descent 246 of 2048 units, so a cell of 64
  // pixels puts the baseline 56 pixels below its top (32 units a pixel). Its
  // "H" stands 104 units (3.25 pixels) above the baseline.
  GuardedCanvas canvas(64, 100);
  fonts.Draw(Gothic(64, 32), "H", canvas.View(), 0, 10);
  int bottom = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 64; ++x)
      if (canvas.At(x, y) >= 128) bottom = y;
  EXPECT_NEAR(bottom, 10 + 56 - 1 - 3, 1);

  GuardedCanvas descender(64, 100);
  fonts.Draw(Gothic(64, 32), "g", descender.View(), 0, 10);
  int gBottom = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 64; ++x)
      if (descender.At(x, y) > 0) gBottom = y;
  EXPECT_GT(gBottom, 10 + 56);
  EXPECT_LT(gBottom, 10 + 64);
}

TEST_F(FontsTest, BoldDrawsMoreCoverage) {
  for (const char* text : {"漢", "あ", "A"}) {
    GuardedCanvas regular(80, 80), bold(80, 80);
    fonts.Draw(Gothic(60, 30, false), Sj(text), regular.View(), 0, 0);
    fonts.Draw(Gothic(60, 30, true), Sj(text), bold.View(), 0, 0);
    EXPECT_GT(bold.Sum(), regular.Sum() * 11 / 10) << text;
  }
}

TEST_F(FontsTest, NothingIsDrawnOutsideTheCanvas) {
  struct Case {
    int x, y;
  };
  // Cells hanging over every edge, and one wholly outside.
  for (Case c : {Case{-20, -20}, Case{15, -20}, Case{-20, 15}, Case{20, 20}, Case{5, 5},
                 Case{-100, 0}, Case{0, 300}}) {
    GuardedCanvas canvas(32, 24);
    fonts.Draw(Gothic(40, 20, true), Sj("圏"), canvas.View(), c.x, c.y);
    EXPECT_TRUE(canvas.GuardsIntact()) << c.x << "," << c.y;
  }
  // The visible part of a cell at (-20, -20) is drawn.
  GuardedCanvas canvas(32, 24);
  fonts.Draw(Gothic(40, 20), Sj("■"), canvas.View(), -20, -20);
  EXPECT_GT(canvas.At(5, 5), 128);
}

TEST_F(FontsTest, APixelAlreadyDrawnKeepsTheLargerCoverage) {
  GuardedCanvas canvas(40, 40, 200);
  fonts.Draw(Gothic(30, 15), Sj("漢"), canvas.View(), 0, 0);
  int full = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      ASSERT_GE(canvas.At(x, y), 200);
      full += canvas.At(x, y) == 255;
    }
  EXPECT_GT(full, 20);
}

TEST_F(FontsTest, WhatCannotBeDrawnDrawsNothing) {
  struct Case {
    std::string text;
    GlyphFont font;
  };
  const Case cases[] = {
      {"\x82", Gothic(26, 13)},        // a lead byte without its second byte
      {"", Gothic(26, 13)},            // nothing
      {"\x01", Gothic(26, 13)},        // a control byte
      {Sj("漢"), Gothic(0, 13)},       // no height
      {Sj("漢"), Gothic(-26, 13)},     // a negative height
      {Sj("漢"), Gothic(100000, 13)},  // too large to draw
  };
  for (const Case& c : cases) {
    GuardedCanvas canvas(40, 40);
    EXPECT_EQ(fonts.Draw(c.font, c.text, canvas.View(), 0, 0), 0);
    EXPECT_EQ(canvas.Sum(), 0);
    EXPECT_TRUE(canvas.GuardsIntact());
  }
}

// Where the ink of a drawn character lies.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  double cx = 0, cy = 0;  // centre of mass
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

template <typename Canvas>
Ink InkOf(const Canvas& canvas) {
  Ink ink;
  double mass = 0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const int a = canvas.At(x, y);
      if (a >= 128) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
      mass += a, ink.cx += a * (x + 0.5), ink.cy += a * (y + 0.5);
    }
  if (mass > 0) ink.cx /= mass, ink.cy /= mass;
  return ink;
}

class VerticalFontsTest : public FontsTest {
 protected:
  static constexpr int kCell = 60;
  GlyphFont Vertical(int across, int along, bool bold = false) {
    GlyphFont font = Gothic(across, along, bold);
    font.vertical = true;
    return font;
  }
  // One character drawn in a 60 x 60 cell (a canvas with room around it),
  // horizontally or vertically.
  struct Drawn {
    GuardedCanvas canvas{kCell, kCell};
    int advance = 0;
    Ink ink;
  };
  Drawn Draw(const char* utf8, bool vertical) {
    Drawn d;
    const GlyphFont font = vertical ? Vertical(kCell, kCell / 2) : Gothic(kCell, kCell / 2);
    d.advance = fonts.Draw(font, Sj(utf8), d.canvas.View(), 0, 0);
    d.ink = InkOf(d.canvas);
    return d;
  }
};

TEST_F(VerticalFontsTest, PunctuationTakesItsVerticalForm) {
  // The ideographic comma and full stop sit bottom-left in a horizontal
  // line and top-right in a vertical one.
  for (const char* mark : {"、", "。"}) {
    const Drawn across = Draw(mark, false), down = Draw(mark, true);
    EXPECT_LT(across.ink.cx, kCell / 2) << mark;
    EXPECT_GT(across.ink.cy, kCell / 2) << mark;
    EXPECT_GT(down.ink.cx, kCell / 2) << mark;
    EXPECT_LT(down.ink.cy, kCell / 2) << mark;
    EXPECT_EQ(down.advance, kCell) << mark;
  }
  // The corner bracket stands in the right half, taller than wide; its
  // vertical form lies in the lower half, wider than tall.
  const Drawn across = Draw("「", false), down = Draw("「", true);
  EXPECT_GT(across.ink.cx, kCell / 2);
  EXPECT_GT(across.ink.Height(), across.ink.Width());
  EXPECT_GT(down.ink.cy, kCell / 2);
  EXPECT_GT(down.ink.Width(), down.ink.Height());
  // The prolonged sound mark turns from a horizontal bar into a vertical one.
  const Drawn bar = Draw("ー", false), column = Draw("ー", true);
  EXPECT_GT(bar.ink.Width(), 3 * bar.ink.Height());
  EXPECT_GT(column.ink.Height(), 3 * column.ink.Width());
}

TEST_F(VerticalFontsTest, CharactersWithoutAVerticalFormStandUprightInTheSameBox) {
  // With a square cell the upright character fills the cell exactly as in
  // a horizontal line.
  for (const char* text : {"漢", "あ", "■"}) {
    const Drawn across = Draw(text, false), down = Draw(text, true);
    EXPECT_EQ(across.canvas.buffer, down.canvas.buffer) << text;
    EXPECT_GT(down.canvas.Sum(), 0) << text;
  }
}

TEST_F(VerticalFontsTest, HalfWidthCharactersAreTurnedClockwise) {
  const Drawn across = Draw("A", false), down = Draw("A", true);
  EXPECT_EQ(down.advance, kCell / 2);
  EXPECT_GT(across.ink.Height(), across.ink.Width());
  // Turned a quarter clockwise about the cell: the upright ink's bottom
  // (its baseline) becomes the left edge, its top the right edge, its left
  // edge the top. So the letter takes the first half of the cell along the
  // line, its top (the ascent side) to the right.
  EXPECT_EQ(down.ink.left, kCell - 1 - across.ink.bottom);
  EXPECT_EQ(down.ink.right, kCell - 1 - across.ink.top);
  EXPECT_EQ(down.ink.top, across.ink.left);
  EXPECT_EQ(down.ink.bottom, across.ink.right);
  EXPECT_GT(down.ink.Width(), down.ink.Height());
  EXPECT_LT(down.ink.bottom, kCell / 2);
  // A 'g' hangs below its baseline, that is to the left of an 'x'.
  const Drawn g = Draw("g", true), x = Draw("x", true);
  EXPECT_LT(g.ink.left, x.ink.left - 2);
}

TEST_F(VerticalFontsTest, TheCellIsHeightAcrossAndTwiceTheWidthAlong) {
  // A narrow tall cell: 45 pixels across, a full-width advance of 78 down.
  GuardedCanvas canvas(100, 100);
  EXPECT_EQ(fonts.Draw(Vertical(45, 39), Sj("■"), canvas.View(), 0, 0), 78);
  const Ink ink = InkOf(canvas);
  EXPECT_GT(ink.Width(), 30);
  EXPECT_LE(ink.right, 44);
  EXPECT_GT(ink.Height(), 55);
  EXPECT_LE(ink.bottom, 77);
  EXPECT_TRUE(canvas.GuardsIntact());
  // The turned characters are clipped at every edge like the upright ones.
  for (int x : {-30, 80}) {
    GuardedCanvas small(32, 24);
    fonts.Draw(Vertical(40, 20, true), "W", small.View(), x, -5);
    fonts.Draw(Vertical(40, 20, true), Sj("「"), small.View(), x, 10);
    EXPECT_TRUE(small.GuardsIntact()) << x;
  }
}

}  // namespace
}  // namespace vrt

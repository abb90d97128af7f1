// Text sprites: the record each command leaves (tag, position, visibility,
// cells, size with each shadow form and layout source), the pixels of the
// mask and colour halves against the formulas written out here on the
// coverage SmoothCell gives, the layout (wrapping, kinsoku, line ends,
// one-byte cells, vertical writing, text beyond the last line) and the
// refused sprite numbers.
#include "text/text_sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "support/game_fixture.h"
#include "text/glyph_render.h"

namespace vrt::test {
namespace {

using Bgr = std::array<int, 3>;

// Splits 0xRRGGBB into blue, green, red order, the byte order HalfOf reads per pixel; 0xff8040
// gives {0x40, 0x80, 0xff}.
Bgr BgrOf(int32_t colour) {
  return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

// A plain BGR grid compared exactly with ==. At returns null outside the grid, so the oracle drops
// shadow and glyph pixels past the edges.
struct Picture {
  int width = 0, height = 0;
  std::vector<Bgr> pixels;
  Picture(int w, int h, Bgr fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Bgr* At(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    return &pixels[size_t(y) * width + x];
  }
  bool operator==(const Picture&) const = default;
};

// "#rrggbb".
std::string Hex(int32_t colour) {
  // Eight bytes hold the '#', six hex digits and the terminator; for example, Hex(0xff8040) gives
  // "#ff8040".
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%06x", colour);
  return hex;
}

// Half `half` (0 colour, 1 mask) of cell k of the record.
Picture HalfOf(const SpriteImage& image, int k, int half) {
  // Each cell is a colour half followed by a mask half, so one half is the surface width divided
  // by twice the cell count. Cell k's half number h starts (2k + h) half-widths in.
  const int w = image.surface.Width() / image.cellCount / 2;
  Picture p(w, image.surface.Height(), {0, 0, 0});
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* q = image.surface.Row(y) + 3 * ((2 * k + half) * w + x);
      *p.At(x, y) = {q[0], q[1], q[2]};
    }
  return p;
}

// A glyph of the expected picture: its cell bytes and its corner in the
// half-cell.
struct Placed {
  std::string cell;  // Shift-JIS
  int x = 0, y = 0;
};

// The two halves as the formulas give them, from freshly smoothed cells.
class Oracle {
 public:
  // font_ is built from face_, which is declared earlier in the class and so is initialised first.
  Oracle(int w, int h, int fontW, int fontH, bool bold, bool vertical)
      : w_(w), h_(h), font_{face_, fontW, fontH, vertical}, bold_(bold) {}

  void Add(const Placed& p) {
    GlyphCoverage cov;
    // Every glyph is smoothed with the same rasteriser, cell font and bold flag into a fresh
    // coverage, while the scratch buffer is shared between calls.
    SmoothCell(fonts_, font_, bold_, p.cell, scratch_, cov);
    glyphs_.push_back({p.x, p.y, cov});
  }
  // Shadow offset (1, 0) or the shade distance; off when !on.
  void Shadow(bool on, int dx, int dy) {
    shadow_ = on;
    dx_ = dx;
    dy_ = dy;
  }

  template <typename F>
  void EachInk(F f) const {
    for (const Glyph& g : glyphs_)
      for (int py = 0; py < g.cov.height; ++py)
        for (int px = 0; px < g.cov.width; ++px)
          if (int c = g.cov.At(px, py); c > 0) f(g.x + px, g.y + py, c);
  }

  Picture Mask() const {
    // Starts white. Each inked pixel, and its shadow copy when the shadow is on, lowers all three
    // channels to at most 255 - coverage, so overlaps keep the darker value; coverage 200 gives
    // 55.
    Picture m(w_, h_, {255, 255, 255});
    auto darken = [&](int x, int y, int c) {
      if (Bgr* p = m.At(x, y))
        for (int& v : *p) v = std::min(v, 255 - c);
    };
    EachInk([&](int x, int y, int c) {
      darken(x, y, c);
      if (shadow_) darken(x + dx_, y + dy_, c);
    });
    return m;
  }

  Picture Colour(int32_t colour) const {
    const Bgr k = BgrOf(colour);
    // Starts filled with the colour. Shadow pixels are painted black first, and then each glyph
    // pixel takes the colour scaled by its coverage: 0xff8040 at coverage 128 gives {32, 64, 128}.
    Picture p(w_, h_, k);
    if (shadow_)
      EachInk([&](int x, int y, int) {
        if (Bgr* q = p.At(x + dx_, y + dy_)) *q = {0, 0, 0};
      });
    EachInk([&](int x, int y, int c) {
      Bgr* q = p.At(x, y);
      // A pixel with any zero channel is left as it is. A black shadow pixel therefore stays black
      // under a glyph, and with a colour that has a zero channel, such as 0x00ff80, no pixel is
      // ever scaled.
      if (!q || ((*q)[0] != 0 && (*q)[1] != 0 && (*q)[2] != 0)) return;
      for (int i = 0; i < 3; ++i) (*q)[i] = c * k[i] / 255;
    });
    return p;
  }

  // Some glyph pixel has coverage (the test would prove nothing otherwise).
  bool HasInk() const {
    bool ink = false;
    EachInk([&](int, int, int) { ink = true; });
    return ink;
  }

 private:
  struct Glyph {
    int x, y;
    GlyphCoverage cov;
  };
  const std::string face_ = Sj("ＭＳ ゴシック");
  int w_, h_;
  FontRasterizer fonts_;
  GlyphScratch scratch_;
  CellFont font_;
  bool bold_;
  bool shadow_ = false;
  int dx_ = 0, dy_ = 0;
  std::vector<Glyph> glyphs_;
};

// Thirteen sprites come from one script, and each record is checked afterwards. strsph and logsph
// leave the sprite hidden, and their colour arguments give one cell per colour.
TEST(TextSprite, RecordOfEachCommandWithTheSizeRule) {
  struct Case {
    const char* what;
    int n;
    int x, y, visible, cells, cellWidth, height;
  };
  // The window after setwindow: 12 cells, 5 lines, 20 x 20, advances 22 and
  // 23, bold off, shadow on.
  const auto run =
      RunScript(Game("strsp 1,\"あ\",10,20,5,2,24,24,2,4,0,0\n"
                     "strsph 2,\"あ\",-3,4,5,2,24,24,2,4,0,1,#ff0000,#00ff00\n"
                     "strsp 3,\"a\",0,0,4,3,20,20,-4,-6,1,0\n"
                     "logsp 4,\"あい\",7,8\n"
                     "setwindow 10,10,12,5,20,20,2,3,0,0,1,#999999,0,0,639,479\n"
                     "logsph 5,\"あ\",1,2,#123456,#abcdef,\"#000000\"\n"
                     "logsp2 6,\"あ\",0,0,16,18,0,1\n"
                     "logsph2 7,\"あ\",0,0,16,18,-10,-10\n"
                     "shadedistance 3,-2\n"
                     "strsp 8,\"あ\",0,0,5,2,24,24,2,4,0,1\n"
                     "strsp 9,\"あ\",0,0,5,2,24,24,2,4,0,0\n"
                     "logsp 10,\"あ\",0,0\n"
                     // Glyphs reaching out of the picture are clipped.
                     "strsp 11,\"あいう\",0,0,2,1,16,16,-30,0,0,1\n"
                     "strsp 12,\"あいう\",5,6,0,0,24,24,0,0,0,0\n"
                     // Too large for a picture: the sprite is set without one.
                     "strsp 13,\"あいう\",5,6,100000,100000,24,24,0,0,0,0\n"
                     "end\n"));
  ASSERT_EQ(run.Error(), "no error");
  // Width is columns times the advance (glyph plus pitch), plus glyph minus advance when the pitch
  // is negative, plus the shadow's reach (1, or |dx| with a shade distance), plus 2; height works
  // the same way with lines. Sprite 1 gives 5 * 26 + 2 = 132 by 2 * 28 + 2 = 58, and sprite 3
  // gives 4 * 16 + 4 + 2 = 70.
  const Case cases[] = {
      {"strsp, no shadow", 1, 10, 20, 1, 1, 5 * 26 + 2, 2 * 28 + 2},
      {"strsph, right-hand shadow, two colours", 2, -3, 4, 0, 2, 5 * 26 + 1 + 2, 2 * 28 + 2},
      {"advances below the glyph size", 3, 0, 0, 1, 1, 4 * 16 + 4 + 2, 3 * 14 + 6 + 2},
      {"logsp, the window at reset", 4, 7, 8, 1, 1, 23 * 26 + 1 + 2, 16 * 28 + 2},
      {"logsph, the window set", 5, 1, 2, 0, 3, 12 * 22 + 1 + 2, 5 * 23 + 2},
      {"logsp2", 6, 0, 0, 1, 1, 12 * 16 + 1 + 2, 5 * 19 + 2},
      {"logsph2, advances below the glyph size", 7, 0, 0, 0, 1, 12 * 6 + 10 + 1 + 2,
       5 * 8 + 10 + 2},
      {"shade distance", 8, 0, 0, 1, 1, 5 * 26 + 3 + 2, 2 * 28 + 2 + 2},
      {"shade distance, shadow off", 9, 0, 0, 1, 1, 5 * 26 + 2, 2 * 28 + 2},
      {"logsp, shade distance", 10, 0, 0, 1, 1, 12 * 22 + 3 + 2, 5 * 23 + 2 + 2},
      {"negative advance", 11, 0, 0, 1, 1, 2 * -14 + 30 + 3 + 2, 16 + 2 + 2},
      {"no columns, no lines", 12, 5, 6, 1, 1, 2, 2},
  };
  for (const Case& c : cases) {
    const Sprite& s = run.engine->graphics.sprites[c.n];
    const SpriteImage& im = s.image;
    EXPECT_EQ(s.tag, "bklg") << c.what;
    EXPECT_EQ((std::array{s.x, s.y, s.visible}), (std::array{c.x, c.y, c.visible})) << c.what;
    ASSERT_TRUE(im.Loaded()) << c.what;
    EXPECT_EQ(im.surface.BitCount(), 24) << c.what;
    EXPECT_EQ(im.cellCount, c.cells) << c.what;
    // The surface holds both halves of every cell side by side, so for sprite 5 it is 12 * 22 + 3
    // = 267 * 2 * 3 wide.
    EXPECT_EQ(im.surface.Width(), c.cellWidth * 2 * c.cells) << c.what;
    EXPECT_EQ(im.VisibleCellWidth(), c.cellWidth) << c.what;
    EXPECT_EQ(im.surface.Height(), c.height) << c.what;
    EXPECT_EQ(
        (std::array{im.transMode, im.alpha, im.cell, im.animMode, im.cellDuration, im.stringImage}),
        (std::array{1, 255, 0, 3, 0xFFFFFF, 0}))
        << c.what;
  }
  // The out-of-range size still sets the sprite's tag, position and visibility, but no picture is
  // loaded.
  const Sprite& huge = run.engine->graphics.sprites[13];
  EXPECT_EQ(huge.tag, "bklg");
  EXPECT_EQ((std::array{huge.x, huge.y, huge.visible}), (std::array{5, 6, 1}));
  EXPECT_FALSE(huge.image.Loaded());
}

// The pixels for each shadow form, against the formulas on the coverage of
// freshly smoothed cells: strsp with 3 cells of 24 x 24, advances 26 and
// 28, one line, bold.
TEST(TextSprite, MaskAndColourHalvesFollowTheCoverage) {
  struct Case {
    const char* what;
    const char* define;
    int shadow;
    bool offset;  // shade distance set
    int dx, dy;
    int32_t colour;
  };
  const Case cases[] = {
      {"no shadow, no zero channel", "", 0, false, 0, 0, 0xff8040},
      {"no shadow, a zero channel", "", 0, false, 0, 0, 0x00ff80},
      {"right-hand shadow, white", "", 1, false, 1, 0, 0xffffff},
      {"shade distance", "shadedistance 2,3\n", 1, true, 2, 3, 0xc0c0ff},
      {"negative shade distance", "shadedistance -2,-1\n", 1, true, -2, -1, 0xffff00},
  };
  for (const Case& c : cases) {
    const auto run =
        RunScript(Game("strsp 0,\"漢字!\",0,0,3,1,24,24,2,4,1," + std::to_string(c.shadow) + ",\"" +
                           Hex(c.colour) + "\"\nend\n",
                       c.define));
    ASSERT_EQ(run.Error(), "no error") << c.what;
    const SpriteImage& im = run.engine->graphics.sprites[0].image;
    // For example, shadedistance 2,3 gives 78 + 2 + 2 = 82 across and 28 + 3 + 2 = 33 down, while
    // the right-hand shadow adds only 1 across.
    const int w = 3 * 26 + (c.shadow ? (c.offset ? std::abs(c.dx) : 1) : 0) + 2;
    const int h = 28 + (c.shadow && c.offset ? std::abs(c.dy) : 0) + 2;
    ASSERT_EQ(im.surface.Width(), 2 * w) << c.what;
    ASSERT_EQ(im.surface.Height(), h) << c.what;
    // The first corner at (1, 1), moved by a negative shade distance.
    const int x0 = 1 + (c.offset && c.dx < 0 ? -c.dx : 0);
    const int y0 = 1 + (c.offset && c.dy < 0 ? -c.dy : 0);
    Oracle o(w, h, 24, 24, true, false);
    o.Add({Sj("漢"), x0, y0});
    o.Add({Sj("字"), x0 + 26, y0});
    // The one-byte ! takes the third cell's corner, 52 pixels right of the first, like the
    // two-byte glyphs.
    o.Add({"!", x0 + 52, y0});
    o.Shadow(c.shadow != 0, c.dx, c.dy);
    ASSERT_TRUE(o.HasInk());
    // Half 1 of cell 0 is the mask and half 0 is the colour.
    EXPECT_TRUE(HalfOf(im, 0, 1) == o.Mask()) << c.what;
    EXPECT_TRUE(HalfOf(im, 0, 0) == o.Colour(c.colour)) << c.what;
  }
}

// Two colours give two cells that share one mask; each colour half uses its own colour under the
// right-hand shadow. Width is 2 * 20 + 1 + 2 = 43.
TEST(TextSprite, EachColourGetsACellWithTheSameMask) {
  const auto run = RunScript(Game("strsp 0,\"あい\",0,0,2,1,20,20,0,0,0,1,#ff0000,#3080c0\nend\n"));
  ASSERT_EQ(run.Error(), "no error");
  const SpriteImage& im = run.engine->graphics.sprites[0].image;
  ASSERT_EQ(im.cellCount, 2);
  const int w = 2 * 20 + 1 + 2, h = 20 + 2;
  Oracle o(w, h, 20, 20, false, false);
  o.Add({Sj("あ"), 1, 1});
  o.Add({Sj("い"), 21, 1});
  o.Shadow(true, 1, 0);
  EXPECT_TRUE(HalfOf(im, 0, 1) == o.Mask());
  EXPECT_TRUE(HalfOf(im, 1, 1) == o.Mask());
  EXPECT_TRUE(HalfOf(im, 0, 0) == o.Colour(0xff0000));
  EXPECT_TRUE(HalfOf(im, 1, 0) == o.Colour(0x3080c0));
  // Without colours: one white cell.
  const auto white = RunScript(Game("strsp 0,\"あい\",0,0,2,1,20,20,0,0,0,1\nend\n"));
  const SpriteImage& one = white.engine->graphics.sprites[0].image;
  ASSERT_EQ(one.cellCount, 1);
  // o still holds the same glyphs and shadow, so only the colour differs from the cells above.
  EXPECT_TRUE(HalfOf(one, 0, 0) == o.Colour(0xffffff));
}

// Layout on a running engine, no shadow, cells 20 x 20 with advances 22 and
// 24: which cell each character lands in, seen in the mask.
TEST(TextSprite, LayoutWrapsBreaksAndStopsAtTheLastLine) {
  struct Cell {
    std::string bytes;  // Shift-JIS
    int column, line;
  };
  struct Case {
    const char* what;
    std::string text;  // Shift-JIS
    int columns, lines;
    bool vertical, english;
    std::vector<Cell> cells;
  };
  const std::string a = Sj("あ"), i = Sj("い"), u = Sj("う"), e = Sj("え"), o = Sj("お"),
                    maru = Sj("。"), kakko = Sj("「");
  // In a 2 by 2 box, お after the fourth cell is dropped, and "\r\n" counts as one line end. 。 may
  // not start a line, so い moves down with it, and 「 may not end one. Two one-byte characters
  // share a cell and a space ends the pair, except in English mode.
  const Case cases[] = {
      {"wrap", a + i + u + e, 3, 2, false, false, {{a, 0, 0}, {i, 1, 0}, {u, 2, 0}, {e, 0, 1}}},
      {"beyond the last line",
       a + i + u + e + o,
       2,
       2,
       false,
       false,
       {{a, 0, 0}, {i, 1, 0}, {u, 0, 1}, {e, 1, 1}}},
      {"line feed and backslash",
       a + "\n" + i + "\\" + u,
       3,
       3,
       false,
       false,
       {{a, 0, 0}, {i, 0, 1}, {u, 0, 2}}},
      {"a line end after a full line",
       a + i + "\n" + u + "\r\n\n" + e,
       2,
       4,
       false,
       false,
       {{a, 0, 0}, {i, 1, 0}, {u, 0, 1}, {e, 0, 3}}},
      {"no line start: carried with the character before",
       a + i + maru,
       2,
       2,
       false,
       false,
       {{a, 0, 0}, {i, 0, 1}, {maru, 1, 1}}},
      {"no line end: carried over",
       a + kakko + i,
       2,
       2,
       false,
       false,
       {{a, 0, 0}, {kakko, 0, 1}, {i, 1, 1}}},
      {"one-byte cells",
       "ab c" + a + "d\te",
       4,
       1,
       false,
       false,
       {{"ab", 0, 0}, {"c", 1, 0}, {a, 2, 0}, {"d", 3, 0}}},
      {"English mode keeps spaces", "a bc", 4, 1, false, true, {{"a ", 0, 0}, {"bc", 1, 0}}},
      {"ruby as the log keeps it",
       "(" + a + "/" + i + ")",
       4,
       1,
       false,
       false,
       {{"(", 0, 0}, {a, 1, 0}, {"/", 2, 0}, {i, 3, 0}}},
      {"vertical: columns from the right",
       a + i + u,
       2,
       2,
       true,
       false,
       {{a, 0, 0}, {i, 1, 0}, {u, 0, 1}}},
  };
  auto run = RunScript(Game("end\n"));
  ASSERT_EQ(run.Error(), "no error");
  Engine& eng = *run.engine;
  for (const Case& c : cases) {
    // The cases depend on the engine's pen direction and English mode, so both are set before each
    // call.
    eng.text.pen.vertical = c.vertical ? 1 : 0;
    eng.text.englishMode = c.english ? 1 : 0;
    TextSpriteRequest r;
    r.number = 3;
    r.text = c.text;
    // Glyphs are 20 by 20 with advances 22 and 24, and every case overwrites sprite 3.
    r.layout = {c.columns, c.lines, 20, 20, 22, 24, false, false};
    LoadTextSprite(eng, r);
    const SpriteImage& im = eng.graphics.sprites[3].image;
    const int w = c.columns * 22 + 2, h = c.lines * 24 + 2;
    ASSERT_EQ(im.surface.Width(), 2 * w) << c.what;
    Oracle want(w, h, 20, 20, false, c.vertical);
    for (const Cell& cell : c.cells) {
      const int x = c.vertical ? 1 + (c.columns - cell.line - 1) * 22 : 1 + cell.column * 22;
      const int y = c.vertical ? 1 + cell.column * 24 : 1 + cell.line * 24;
      want.Add({cell.bytes, x, y});
    }
    ASSERT_TRUE(want.HasInk()) << c.what;
    // Only the mask half is compared, so the colour used does not affect these cases.
    EXPECT_TRUE(HalfOf(im, 0, 1) == want.Mask()) << c.what;
  }
}

// Each command family rejects its number, and the message quotes the number as it was written.
TEST(TextSprite, ASpriteNumberOutOfRangeIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"strsp 1000,\"あ\",0,0,1,1,10,10,0,0,0,0\n", "1000"},
      {"logsph -1,\"あ\",0,0\n", "-1"},
      {"logsp2 5000,\"あ\",0,0,10,10,0,0\n", "5000"},
  };
  for (const auto& [line, number] : cases) {
    const auto run = RunScript(Game(std::string(line) + "end\n"));
    EXPECT_EQ(run.Error(), std::string("エラー|スプライト番号") + number + "が範囲外です。")
        << line;
  }
}

}  // namespace
}  // namespace vrt::test

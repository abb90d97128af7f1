// The glyph renderer: the coverage cache, the blend into the back buffer, the
// text layer and its coverage map with both shadow forms (against the
// formulas written out here), ruby placement, the string painter's cells,
// styles and line breaking, and the number displays.
#include "text/glyph_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "support/picture_oracle.h"

namespace vrt {
namespace {

using test::Bgr;
using test::Picture;
using test::PictureOf;

Surface Filled(int w, int h, uint8_t value) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, 24));
  std::fill(s.pixels.begin(), s.pixels.end(), value);
  return s;
}

Bgr BgrOf(int32_t colour) {
  return {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
}

class GlyphRenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 96, kHeight = 72;
  const std::string gothic = Sj("ＭＳ ゴシック");
  FontRasterizer fonts;
  GlyphCache cache{fonts};
  std::mt19937 rng{5};
  Surface back, layer;
  std::vector<uint8_t> alpha;

  void SetUp() override {
    back = Filled(kWidth, kHeight, 0);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : back.pixels) b = uint8_t(byte(rng));
    layer = Filled(kWidth, kHeight, 0x5A);
    alpha.assign(size_t(kWidth) * kHeight, 0x77);
  }
  TextCanvas Canvas() { return {&back, &layer, &alpha}; }
  CellFont Font(int w = 26, int h = 26, bool vertical = false) const {
    return {gothic, w, h, vertical};
  }
  uint8_t AlphaAt(int x, int y) const { return alpha[size_t(y) * kWidth + x]; }
  // The bounding box of the pixels with coverage above 0 (and not the fill
  // value) in the coverage map.
  PixelRect InkBox() const {
    PixelRect r = kNoRect;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (AlphaAt(x, y) != 0 && AlphaAt(x, y) != 0x77) r = RectUnion(r, {x, y, x, y});
    return r;
  }
};

void ExpectRect(const PixelRect& got, const PixelRect& want, const std::string& what) {
  EXPECT_EQ(got.x1, want.x1) << what;
  EXPECT_EQ(got.y1, want.y1) << what;
  EXPECT_EQ(got.x2, want.x2) << what;
  EXPECT_EQ(got.y2, want.y2) << what;
}

TEST_F(GlyphRenderTest, TheCacheKeepsExactlyWhatAFreshRasterisingGives) {
  struct Case {
    const char* text;
    int w, h;
    bool bold, vertical;
  };
  const Case cases[] = {
      {"漢", 26, 26, true, false}, {"漢", 26, 26, false, false}, {"AB", 26, 26, true, false},
      {"、", 26, 26, true, true},  {"、", 26, 26, true, false},  {"Ag", 16, 24, false, true},
      {"あ", 13, 13, true, false}, {"「", 20, 30, false, true},
  };
  GlyphScratch scratch;
  for (const Case& c : cases) {
    const std::string cell = Sj(c.text);
    const CellFont font = Font(c.w, c.h, c.vertical);
    GlyphCoverage fresh;
    SmoothCell(fonts, font, c.bold, cell, scratch, fresh);
    ASSERT_EQ(fresh.width, c.w);
    ASSERT_EQ(fresh.height, c.h);
    EXPECT_GT(*std::max_element(fresh.alpha.begin(), fresh.alpha.end()), 0) << c.text;
    const GlyphCoverage& first = cache.Coverage(font, c.bold, cell);
    EXPECT_EQ(first.alpha, fresh.alpha) << c.text;
    const size_t size = cache.Size();
    // Asked again, the same box comes back without a new entry.
    const GlyphCoverage& again = cache.Coverage(font, c.bold, cell);
    EXPECT_EQ(&again, &first) << c.text;
    EXPECT_EQ(cache.Size(), size);
  }
  EXPECT_EQ(cache.Size(), std::size(cases));
  // Emptied and filled again: the same bytes.
  cache.Clear();
  GlyphCoverage fresh;
  SmoothCell(fonts, Font(), true, Sj("漢"), scratch, fresh);
  EXPECT_EQ(cache.Coverage(Font(), true, Sj("漢")).alpha, fresh.alpha);
  // Vertical and horizontal forms are kept apart.
  EXPECT_NE(cache.Coverage(Font(26, 26, true), true, Sj("、")).alpha,
            cache.Coverage(Font(26, 26, false), true, Sj("、")).alpha);
}

TEST_F(GlyphRenderTest, TheCacheStaysBounded) {
  // Distinct cells of a tiny size: the kanji from 亜 onward.
  const CellFont tiny = Font(2, 2);
  size_t largest = 0;
  int drawn = 0;
  for (int lead = 0x88; lead <= 0x9F && drawn <= int(GlyphCache::kMaxEntries) + 10; ++lead)
    for (int trail = 0x40; trail <= 0xFC && drawn <= int(GlyphCache::kMaxEntries) + 10; ++trail) {
      if (trail == 0x7F) continue;
      const char cell[2] = {char(lead), char(trail)};
      cache.Coverage(tiny, false, std::string_view(cell, 2));
      largest = std::max(largest, cache.Size());
      ++drawn;
    }
  EXPECT_GT(drawn, int(GlyphCache::kMaxEntries));
  EXPECT_EQ(largest, GlyphCache::kMaxEntries);
  EXPECT_LT(cache.Size(), 20u);
}

// The back buffer, the text layer and the coverage map as the formulas give
// them: products a x b / 255 with integer division.
struct Oracle {
  Picture back, layer;
  std::vector<uint8_t> alpha;
  int width;

  void Darken(int x, int y, int a) {
    if (!back.Inside(x, y)) return;
    for (int c = 0; c < 3; ++c) back.At(x, y)[c] = back.At(x, y)[c] * (255 - a) / 255;
  }
  void Render(const GlyphCoverage& cov, int x, int y, Bgr k, GlyphShadow shadow) {
    if (shadow.form == ShadowForm::Offset)
      for (int py = 0; py < cov.height; ++py)
        for (int px = 0; px < cov.width; ++px)
          Darken(x + px + shadow.dx, y + py + shadow.dy, cov.At(px, py));
    for (int py = 0; py < cov.height; ++py)
      for (int px = 0; px < cov.width; ++px) {
        const int a = cov.At(px, py), tx = x + px, ty = y + py;
        if (back.Inside(tx, ty)) {
          for (int c = 0; c < 3; ++c) {
            back.At(tx, ty)[c] = std::min(255, back.At(tx, ty)[c] * (255 - a) / 255 + k[c] * a / 255);
            layer.At(tx, ty)[c] = k[c] * a / 255;
          }
          alpha[size_t(ty) * width + tx] = uint8_t(a);
        }
        if (shadow.form == ShadowForm::RightNeighbour) Darken(tx + 1, ty, a);
      }
  }
};

TEST_F(GlyphRenderTest, RenderingFollowsTheFormulasWithBothShadowFormsAndClipping) {
  struct Case {
    const char* text;
    int x, y;
    bool bold;
    GlyphShadow shadow;
  };
  const Case cases[] = {
      {"漢", 10, 8, true, {}},
      {"漢", 10, 8, false, {ShadowForm::RightNeighbour, 0, 0}},
      {"あ", 30, 20, true, {ShadowForm::Offset, 2, 3}},
      {"あ", 30, 20, true, {ShadowForm::Offset, -2, -1}},
      {"Ag", 40, 30, false, {ShadowForm::Offset, 1, 0}},
      // Hanging over every edge of the pictures.
      {"■", -6, -4, true, {ShadowForm::RightNeighbour, 0, 0}},
      // Only the shadow of the cell's last column falls inside.
      {"■", -26, 5, true, {ShadowForm::RightNeighbour, 0, 0}},
      {"■", 80, 60, true, {ShadowForm::Offset, 3, 3}},
      {"■", -3, 60, false, {ShadowForm::Offset, -2, 4}},
  };
  std::uniform_int_distribution<int> byte(0, 255);
  for (const Case& c : cases) {
    SetUp();
    const int32_t colour = byte(rng) << 16 | byte(rng) << 8 | byte(rng);
    const std::string cell = Sj(c.text);
    const GlyphCoverage cov = cache.Coverage(Font(), c.bold, cell);
    Oracle want{PictureOf(back), PictureOf(layer), alpha, kWidth};
    want.Render(cov, c.x, c.y, BgrOf(colour), c.shadow);

    const PixelRect touched =
        RenderGlyph(cache, Font(), cell, c.x, c.y, colour, c.bold, c.shadow, Canvas());
    const std::string what = std::string(c.text) + " at " + std::to_string(c.x) + "," +
                             std::to_string(c.y) + " form " + std::to_string(int(c.shadow.form));
    EXPECT_TRUE(PictureOf(back) == want.back) << what;
    EXPECT_TRUE(PictureOf(layer) == want.layer) << what;
    EXPECT_EQ(alpha, want.alpha) << what;
    // The cell with its shadow, within the back buffer.
    PixelRect cellBox{c.x, c.y, c.x + 25, c.y + 25};
    if (c.shadow.form == ShadowForm::Offset)
      cellBox = RectUnion(cellBox, {c.x + c.shadow.dx, c.y + c.shadow.dy, c.x + c.shadow.dx + 25,
                                c.y + c.shadow.dy + 25});
    if (c.shadow.form == ShadowForm::RightNeighbour) cellBox.x2 += 1;
    cellBox = {std::max(0, cellBox.x1), std::max(0, cellBox.y1), std::min(kWidth - 1, cellBox.x2),
               std::min(kHeight - 1, cellBox.y2)};
    ExpectRect(touched, cellBox, what);
  }
}

TEST_F(GlyphRenderTest, OnlyTheCellChangesAndTheDefaultShadowAlsoTheColumnRightOfIt) {
  // A box-drawing line reaches both edges of its cell.
  const std::string line = Sj("─");
  for (GlyphShadow shadow : {GlyphShadow{}, GlyphShadow{ShadowForm::RightNeighbour, 0, 0}}) {
    back = Filled(kWidth, kHeight, 200);
    const Picture before = PictureOf(back);
    RenderGlyph(cache, Font(), line, 20, 10, 0xFFFFFF, false, shadow, {&back, nullptr, nullptr});
    const Picture after = PictureOf(back);
    bool rightColumnChanged = false;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (before.At(x, y) == after.At(x, y)) continue;
        const bool inCell = x >= 20 && x < 46 && y >= 10 && y < 36;
        const bool rightColumn = x == 46 && y >= 10 && y < 36;
        EXPECT_TRUE(inCell || (rightColumn && shadow.form != ShadowForm::None))
            << x << "," << y << " form " << int(shadow.form);
        rightColumnChanged |= rightColumn;
      }
    EXPECT_EQ(rightColumnChanged, shadow.form == ShadowForm::RightNeighbour);
  }
}

TEST_F(GlyphRenderTest, ASpaceLeavesTheBackBufferAndClearsItsCellsCoverage) {
  const Picture before = PictureOf(back);
  RenderGlyph(cache, Font(), Sj("　"), 30, 20, 0xFFFFFF, true,
              {ShadowForm::RightNeighbour, 0, 0}, Canvas());
  EXPECT_TRUE(PictureOf(back) == before);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inCell = x >= 30 && x < 56 && y >= 20 && y < 46;
      ASSERT_EQ(AlphaAt(x, y), inCell ? 0 : 0x77) << x << "," << y;
      const uint8_t* p = layer.Row(y) + 3 * x;
      ASSERT_EQ(p[0], inCell ? 0 : 0x5A) << x << "," << y;
    }
}

TEST_F(GlyphRenderTest, TheShadowNeverReachesTheTextLayer) {
  // Drawn with either shadow or none, the layer and the coverage map are the
  // same, so recomposing the area shows the text without its shadow.
  std::vector<std::vector<uint8_t>> layers, alphas;
  for (GlyphShadow shadow : {GlyphShadow{}, GlyphShadow{ShadowForm::RightNeighbour, 0, 0},
                             GlyphShadow{ShadowForm::Offset, 2, 2}}) {
    SetUp();
    RenderGlyph(cache, Font(), Sj("影"), 12, 12, 0x80FF40, true, shadow, Canvas());
    layers.push_back(layer.pixels);
    alphas.push_back(alpha);
  }
  EXPECT_EQ(layers[0], layers[1]);
  EXPECT_EQ(layers[0], layers[2]);
  EXPECT_EQ(alphas[0], alphas[1]);
  EXPECT_EQ(alphas[0], alphas[2]);
}

TEST_F(GlyphRenderTest, BoldDrawsASecondTimeOneScratchPixelRight) {
  for (const char* text : {"川", "I", "あ"}) {
    const GlyphCoverage regular = cache.Coverage(Font(), false, Sj(text));
    const GlyphCoverage bold = cache.Coverage(Font(), true, Sj(text));
    long regularSum = 0, boldSum = 0;
    int regularRight = -1, boldRight = -1;
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 26; ++x) {
        regularSum += regular.At(x, y), boldSum += bold.At(x, y);
        if (regular.At(x, y) > 0) regularRight = std::max(regularRight, x);
        if (bold.At(x, y) > 0) boldRight = std::max(boldRight, x);
      }
    EXPECT_GT(boldSum, regularSum * 11 / 10) << text;
    EXPECT_GE(boldRight, regularRight) << text;
  }
}

TEST_F(GlyphRenderTest, RubySharesTheWidthAboveTheBaseOrStepsDownBesideIt) {
  struct Case {
    const char* ruby;
    bool vertical;
    int available;
    std::vector<std::array<int, 2>> cells;  // top-left corners of the ruby cells
  };
  // The base cell at (30, 30), a 26-pixel font, ruby 13 x 13.
  const Case cases[] = {
      // Two characters over one cell: shares of 2 x 26 / 5 = 10 pixels.
      {"かん", false, 26, {{30, 17}, {40, 17}}},
      // One character over four cells: a share of 208 / 3 = 69, centred.
      {"か", false, 104, {{30 + 28, 17}}},
      // Vertical: beside the base, max(26 / 2 / 2, 13) = 13 per character.
      {"かん", true, 26, {{56, 30}, {56, 43}}},
      // max(80 / 2 / 2, 13) = 20: centred, 3 pixels down.
      {"かん", true, 80, {{56, 33}, {56, 53}}},
  };
  for (const Case& c : cases) {
    SetUp();
    RubyLayout layout;
    layout.x = 30, layout.y = 30, layout.available = c.available, layout.vertical = c.vertical;
    layout.currentFace = gothic, layout.fontWidth = 26, layout.fontHeight = 26;
    const PixelRect touched = DrawRuby(cache, Sj(c.ruby), 0xFFFFFF, layout, Canvas());
    // Ink only inside the ruby cells, and each cell's coverage is its
    // character's, bold, where no later cell overlaps it.
    PixelRect cells = kNoRect;
    for (auto [x, y] : c.cells) cells = RectUnion(cells, {x, y, x + 12, y + 12});
    ExpectRect(touched, cells, c.ruby);
    const PixelRect ink = InkBox();
    EXPECT_GE(ink.x1, cells.x1) << c.ruby;
    EXPECT_GE(ink.y1, cells.y1) << c.ruby;
    EXPECT_LE(ink.x2, cells.x2) << c.ruby;
    EXPECT_LE(ink.y2, cells.y2) << c.ruby;
    const std::string first = Sj(c.ruby).substr(0, 2);
    const GlyphCoverage& cov = cache.Coverage(Font(13, 13, c.vertical), true, first);
    const auto [fx, fy] = c.cells[0];
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(AlphaAt(fx + x, fy + y), cov.At(x, y)) << c.ruby;
  }
  // A ruby face and size of its own: a share of 2 x 26 / 3 = 17 pixels,
  // the 10-pixel character centred in it.
  SetUp();
  const std::string mincho = Sj("ＭＳ 明朝");
  RubyLayout layout;
  layout.x = 30, layout.y = 40, layout.available = 26, layout.currentFace = mincho;
  layout.rubyFace = gothic, layout.rubyWidth = 10, layout.rubyHeight = 12;
  layout.fontWidth = 26, layout.fontHeight = 26;
  ExpectRect(DrawRuby(cache, Sj("あ"), 0xFFFFFF, layout, Canvas()), {33, 28, 42, 39}, "own size");
  const GlyphCoverage& own = cache.Coverage(Font(10, 12), true, Sj("あ"));
  const GlyphCoverage& other = cache.Coverage({mincho, 10, 12, false}, true, Sj("あ"));
  ASSERT_NE(own.alpha, other.alpha);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(AlphaAt(33 + x, 28 + y), own.At(x, y));
}

class DrawStringTest : public GlyphRenderTest {
 protected:
  StringLayout Layout() const {
    StringLayout l;
    l.textLeft = 4, l.textTop = 2, l.stepX = 14, l.stepY = 16, l.charsPerLine = 6;
    l.font = Font(12, 12);
    l.clip = {0, 0, kWidth - 1, kHeight - 1};
    l.noLineStart = noLineStart, l.noLineEnd = noLineEnd;
    return l;
  }
  // Which cells of the layout got coverage written ('#' ink, '.' a cell
  // written without ink, ' ' untouched), line by line.
  std::vector<std::string> Cells(const StringLayout& l, int lines = 3) const {
    std::vector<std::string> out;
    for (int line = 0; line < lines; ++line) {
      std::string row;
      for (int column = 0; column < l.charsPerLine; ++column) {
        const int x0 = l.textLeft + column * l.stepX, y0 = l.textTop + line * l.stepY;
        bool written = false, ink = false;
        for (int y = y0; y < y0 + l.font.height; ++y)
          for (int x = x0; x < x0 + l.font.width; ++x) {
            written |= AlphaAt(x, y) != 0x77;
            ink |= AlphaAt(x, y) != 0x77 && AlphaAt(x, y) != 0;
          }
        row += ink ? '#' : written ? '.' : ' ';
      }
      out.push_back(row);
    }
    return out;
  }
  const std::string noLineStart = Sj("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』");
  const std::string noLineEnd = Sj("（［｛「『");
};

TEST_F(DrawStringTest, EveryCharacterTakesACellButSpacesAndTabs) {
  struct Case {
    const char* text;
    int largest;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      // The full-width space is a character: five cells.
      {"あい　うえ", 5, {"##.## ", "      ", "      "}},
      {"あ い\tう  ", 3, {"###   ", "      ", "      "}},
      // Two one-byte characters share a cell.
      {"ABCあ D", 4, {"####  ", "      ", "      "}},
      {"", 0, {"      ", "      ", "      "}},
  };
  for (const Case& c : cases) {
    SetUp();
    const StringLayout l = Layout();
    const StringResult r = DrawString(cache, Sj(c.text), 0, 0, 0xFFFFFF, l, Canvas());
    EXPECT_EQ(r.largestColumn, c.largest) << c.text;
    EXPECT_EQ(Cells(l), c.cells) << c.text;
    // The pen ends at the start of the next line when anything was drawn.
    EXPECT_EQ(r.column, 0) << c.text;
    EXPECT_EQ(r.line, c.largest > 0 ? 1 : 0) << c.text;
  }
}

TEST_F(DrawStringTest, CellsAndPixelsPlaceThePen) {
  const StringLayout l = Layout();
  // Column 2 of line 1.
  DrawString(cache, Sj("漢"), 2, 1, 0xFFFFFF, l, Canvas());
  EXPECT_EQ(Cells(l), (std::vector<std::string>{"      ", "  #   ", "      "}));
  // Negative positions are pixels; the pen then moves by whole steps.
  SetUp();
  const StringResult r = DrawString(cache, Sj("漢字"), -50, -30, 0xFFFFFF, l, Canvas());
  const GlyphCoverage& kan = cache.Coverage(l.font, false, Sj("漢"));
  const GlyphCoverage& ji = cache.Coverage(l.font, false, Sj("字"));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      ASSERT_EQ(AlphaAt(50 + x, 30 + y), kan.At(x, y));
      ASSERT_EQ(AlphaAt(64 + x, 30 + y), ji.At(x, y));
    }
  EXPECT_EQ(r.largestColumn, 2);
  EXPECT_EQ(r.column, 0);
  EXPECT_EQ(r.line, -46);
  ExpectRect(r.touched, {50, 30, 64 + 11, 41}, "pixels");
}

TEST_F(DrawStringTest, CharactersOutsideTheClipAreSkippedButTakeTheirCells) {
  StringLayout l = Layout();
  l.clip = {l.textLeft + l.stepX, 0, l.textLeft + 3 * l.stepX - 1, kHeight - 1};
  const StringResult r = DrawString(cache, Sj("一二三四"), 0, 0, 0xFFFFFF, l, Canvas());
  EXPECT_EQ(Cells(l)[0], " ##   ");
  EXPECT_EQ(r.largestColumn, 4);
}

TEST_F(DrawStringTest, WrappingCarriesWhatKinsokuKeepsTogether) {
  struct Case {
    const char* text;
    bool wrap, kinsokuOff;
    int largest, endLine;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      {"一二三四五六七", true, false, 6, 2, {"######", "#     ", "      "}},
      // 六 would end the line and 、 start the next: both go down.
      {"一二三四五六、七", true, false, 5, 2, {"##### ", "###   ", "      "}},
      // 「 would end the line.
      {"一二三四五「六」", true, false, 5, 2, {"##### ", "###   ", "      "}},
      {"一二三四五六、七", true, true, 6, 2, {"######", "##    ", "      "}},
      // Without wrapping the pen runs on past the line.
      {"一二三四五六、七", false, false, 8, 1, {"######", "      ", "      "}},
  };
  for (const Case& c : cases) {
    SetUp();
    StringLayout l = Layout();
    l.wrap = c.wrap, l.kinsokuOff = c.kinsokuOff;
    const StringResult r = DrawString(cache, Sj(c.text), 0, 0, 0xFFFFFF, l, Canvas());
    EXPECT_EQ(r.largestColumn, c.largest) << c.text;
    EXPECT_EQ(r.line, c.endLine) << c.text;
    EXPECT_EQ(Cells(l), c.cells) << c.text;
  }
}

TEST_F(DrawStringTest, PlainAndOutlinedStylesRestoreTheCellAndDrawOnlyTheBackBuffer) {
  const int32_t colour = 0x20C0FF;
  const Bgr text = BgrOf(colour), clean{9, 99, 199}, black{0, 0, 0};
  Surface cleanScreen = Filled(kWidth, kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) std::copy_n(clean.begin(), 3, cleanScreen.Row(y) + 3 * x);
  PlainGlyph plain;
  RasterizePlain(fonts, GlyphStyle{gothic, 12, 12, true}, Sj("図"), plain);
  ASSERT_GT(plain.width, 0);
  for (int style : {1, 2}) {
    SetUp();
    const Picture before = PictureOf(back);
    const std::vector<uint8_t> layerBefore = layer.pixels, alphaBefore = alpha;
    StringLayout l = Layout();
    l.mojiType = style, l.cleanScreen = &cleanScreen, l.bold = true;
    const StringResult r = DrawString(cache, Sj("図"), 1, 1, colour, l, Canvas());
    const int x = l.textLeft + l.stepX, y = l.textTop + l.stepY, size = style == 2 ? 14 : 12;
    ExpectRect(r.touched, {x, y, x + size - 1, y + size - 1}, "style " + std::to_string(style));
    // The expected picture: the cell restored, then the plain glyph, in
    // black at the four outline offsets and in the colour at (+1, +1) for
    // style 2, in the colour at (0, 0) for style 1.
    Picture want = before;
    for (int py = 0; py < size; ++py)
      for (int px = 0; px < size; ++px) want.At(x + px, y + py) = clean;
    auto stamp = [&](int dx, int dy, const Bgr& c) {
      for (int gy = 0; gy < plain.height; ++gy)
        for (int gx = 0; gx < plain.width; ++gx) {
          const int tx = x + dx + plain.left + gx, ty = y + dy + plain.top + gy;
          if (plain.At(gx, gy) && want.Inside(tx, ty)) want.At(tx, ty) = c;
        }
    };
    if (style == 2) {
      for (auto [dx, dy] : {std::array{1, 0}, {0, 1}, {2, 1}, {1, 2}}) stamp(dx, dy, black);
      stamp(1, 1, text);
    } else {
      stamp(0, 0, text);
    }
    EXPECT_TRUE(PictureOf(back) == want) << "style " << style;
    EXPECT_EQ(layer.pixels, layerBefore);
    EXPECT_EQ(alpha, alphaBefore);
  }
}

TEST_F(GlyphRenderTest, NumberDisplaysAreRightAlignedInThreeCharacters) {
  struct Case {
    int value;
    std::array<bool, 3> inked;  // thirds of the slot with ink
  };
  const Case cases[] = {
      {7, {false, false, true}},
      {42, {false, true, true}},
      {123, {true, true, true}},
      {-5, {false, true, true}},
  };
  for (const Case& c : cases) {
    back = Filled(kWidth, kHeight, 0);
    const PixelRect r = DrawNumberSlot(cache, c.value, 5, 6, 10, 20, 0xFFFFFF, back);
    ExpectRect(r, {5, 6, 34, 25}, std::to_string(c.value));
    std::array<bool, 3> inked{};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (back.Row(y)[3 * x] == 0) continue;
        ASSERT_TRUE(x >= 5 && x < 35 && y >= 6 && y < 26) << x << "," << y;
        inked[(x - 5) / 10] = true;
      }
    EXPECT_EQ(inked, c.inked) << c.value;
  }
  // The slot's colour, blended by the coverage.
  back = Filled(kWidth, kHeight, 0);
  DrawNumberSlot(cache, 888, 0, 0, 10, 20, 0x0000FF, back);
  int blue = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const uint8_t* p = back.Row(y) + 3 * x;
      EXPECT_EQ(p[1], 0);
      EXPECT_EQ(p[2], 0);
      blue += p[0] == 255;
    }
  EXPECT_GT(blue, 10);
}

}  // namespace
}  // namespace vrt

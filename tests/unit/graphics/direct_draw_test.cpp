// Direct drawing into the screen copy, the matrix drawing against a plain
// version of its formula, and the colour gradation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "core/engine.h"
#include "graphics/decoders.h"
#include "graphics/drawing.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"
#include "support/picture_oracle.h"

namespace vrt::test {
namespace {

// ---- the matrix drawing against the formula written out -------------------

Surface RandomPicture(std::mt19937& rng, int w, int h) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, 24));
  for (uint8_t& b : s.pixels) b = static_cast<uint8_t>(rng());
  return s;
}

// The matrix drawing as written: 16.16 start and steps truncated from the
// floating-point values, summed per pixel and row; the alpha-mode blend
// with plain arithmetic; a pixel mapping to the same source pixel as the
// pixel drawn just before it in its row repeats that pixel's result.
Picture ScalarMatrix(const SpriteImage& img, Picture dest, int x, int y, int a, int b, int c,
                     int d) {
  const double det = double(int64_t{a} * d) * 0.000001 - double(int64_t{b} * c) * 0.000001;
  if (std::fabs(det) < 0.001) return dest;
  const int cells = img.cellCount;
  const int cellW = img.surface.Width() / cells;
  const int w = img.transMode == kTransAlpha ? cellW / 2 : cellW, h = img.surface.Height();
  const int hw = std::abs(a * w / 2000) + std::abs(b * h / 2000) + 2;
  const int hh = std::abs(c * w / 2000) + std::abs(d * h / 2000) + 2;
  const int x1 = std::max(x - hw, 0), x2 = std::min(x + hw, dest.width);
  const int y1 = std::max(y - hh, 0), y2 = std::min(y + hh, dest.height);
  const double k = 1000 * det;
  auto fix = [](double v) { return static_cast<int64_t>(std::trunc(v * 65536)); };
  const int64_t sx0 = fix(w / 2 + (d * double(x1 - x) + b * double(y1 - y)) / k);
  const int64_t sy0 = fix(h / 2 + (c * double(x1 - x) + a * double(y1 - y)) / k);
  const int64_t ux = fix(d / k), uy = fix(c / k), vx = fix(b / k), vy = fix(a / k);
  const int alpha = img.alpha;
  for (int j = 0; j < y2 - y1; ++j) {
    int lastX = -1, lastY = -1;
    Bgr last{};
    for (int i = 0; i < x2 - x1; ++i) {
      const int64_t sx = sx0 + i * ux + j * vx;
      const int64_t sy = sy0 + i * uy + j * vy;
      Bgr& out = dest.At(x1 + i, y1 + j);
      if (sx < 0 || sx >= int64_t{w} * 65536 || sy < 0 || sy >= int64_t{h} * 65536) {
        lastX = -1;
        continue;
      }
      const int px = int(sx >> 16), py = int(sy >> 16);
      if (px != lastX || py != lastY) {
        const uint8_t* row = img.surface.Row(py);
        const uint8_t* s = row + 3 * (img.cell * cellW + px);
        const int m = img.transMode == kTransAlpha ? s[3 * w] : 0;
        for (int ch = 0; ch < 3; ++ch) {
          if (alpha >= 255) {
            last[ch] = s[ch] * (255 - m) / 255 + out[ch] * m / 255;
          } else {
            const int e = alpha * (255 - m) / 255;
            last[ch] = s[ch] * e / 255 + out[ch] * (255 - e) / 255;
          }
        }
        lastX = px;
        lastY = py;
      }
      out = last;
    }
  }
  return dest;
}

TEST(DrawMatrix, MatchesTheFormulaOnRandomPicturesAndMatrices) {
  std::mt19937 rng(20240611);
  const std::array<int, 4> rotation{866, -500, 500, 866};  // 30 degrees
  const std::array<std::array<int, 4>, 6> fixed{{{1000, 0, 0, 1000},
                                                 {2000, 0, 0, 1500},
                                                 {-1000, 0, 0, 1000},
                                                 {500, 300, -200, 700},
                                                 rotation,
                                                 {1000, 1000, 1000, 1000}}};  // det 0: nothing
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const int cells = 1 + int(rng() % 3), w = 3 + int(rng() % 20), h = 3 + int(rng() % 20);
    const bool alphaMode = rng() % 4 != 0;
    SpriteImage img;
    img.surface = RandomPicture(rng, w * cells * (alphaMode ? 2 : 1), h);
    img.transMode = alphaMode ? kTransAlpha : kTransCopy;
    img.cellCount = cells;
    img.cell = int(rng() % cells);
    img.alpha = rng() % 3 == 0 ? 255 : int(rng() % 256);
    std::array<int, 4> m = fixed[round % fixed.size()];
    if (round >= 30)
      for (int& v : m) v = int(rng() % 4001) - 2000;
    Surface dest = RandomPicture(rng, 50, 40);
    const int x = int(rng() % 70) - 10, y = int(rng() % 60) - 10;
    const Picture want = ScalarMatrix(img, PictureOf(dest), x, y, m[0], m[1], m[2], m[3]);
    DrawMatrix(img, dest, x, y, m[0], m[1], m[2], m[3]);
    ASSERT_EQ(PictureOf(dest), want) << m[0] << " " << m[1] << " " << m[2] << " " << m[3];
  }
}

TEST(DrawMatrix, IdentityCopiesTheCellCentredAndKeepsTransparentPixels) {
  // One 4 x 2 cell in alpha mode: left half opaque red, right half fully
  // transparent; drawn at (10, 5) it covers columns 8..11, rows 4..5.
  SpriteImage img;
  ASSERT_TRUE(CreateSurface(img.surface, 8, 2, 24));
  img.transMode = kTransAlpha;
  img.alpha = 255;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = img.surface.Row(y) + 3 * x;
      p[2] = 255;
      std::fill(p + 12, p + 15, x < 2 ? 0 : 255);  // the mask
    }
  Surface dest;
  ASSERT_TRUE(CreateSurface(dest, 20, 10, 24));
  DrawMatrix(img, dest, 10, 5, 1000, 0, 0, 1000);
  const Picture got = PictureOf(dest);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool red = x >= 8 && x <= 9 && y >= 4 && y <= 5;
      EXPECT_EQ(got.At(x, y), (red ? Bgr{0, 0, 255} : Bgr{0, 0, 0})) << x << "," << y;
    }
}

// ---- the colour gradation ---------------------------------------------------

TEST(Gradation, KeyPixelsRunFromTheFirstToTheLastColourWithTheirMasks) {
  // Alpha mode, 3 x 5 visible: key colour (10, 20, 30) on rows 1 and 3 and
  // at (2, 2); row 0 and row 4 hold none.
  SpriteImage img;
  ASSERT_TRUE(CreateSurface(img.surface, 6, 5, 24));
  img.transMode = kTransAlpha;
  auto key = [&](int x, int y) {
    uint8_t* p = img.surface.Row(y) + 3 * x;
    p[0] = 30, p[1] = 20, p[2] = 10;
  };
  for (int x = 0; x < 3; ++x) key(x, 1), key(x, 3);
  key(2, 2);
  // A key-coloured pixel in the mask half is not part of the picture: row 0
  // does not count.
  key(4, 0);
  const Gradation g{0, 100, 200, 100, 0, 50, 10, 20, 30, 77};
  ASSERT_TRUE(ApplyGradation(img, g));
  const Picture got = PictureOf(img.surface);
  // Row 1 takes the first colour, row 3 the last, row 2 the middle.
  EXPECT_EQ(got.At(0, 1), (Bgr{200, 100, 0}));
  EXPECT_EQ(got.At(2, 2), (Bgr{125, 50, 50}));
  EXPECT_EQ(got.At(1, 3), (Bgr{50, 0, 100}));
  EXPECT_EQ(got.At(0, 2), (Bgr{0, 0, 0}));  // not key-coloured: unchanged
  for (auto [x, y] : {std::pair{0, 1}, {2, 2}, {1, 3}})
    EXPECT_EQ(got.At(x + 3, y), (Bgr{77, 77, 77}));
  EXPECT_EQ(got.At(3, 2), (Bgr{0, 0, 0}));
  EXPECT_EQ(got.At(4, 0), (Bgr{30, 20, 10}));

  // Without the key colour nothing changes; on a single row it takes the
  // first colour.
  SpriteImage plain;
  ASSERT_TRUE(CreateSurface(plain.surface, 2, 2, 24));
  const auto before = plain.surface.pixels;
  EXPECT_FALSE(ApplyGradation(plain, g));
  EXPECT_EQ(plain.surface.pixels, before);
  std::fill(plain.surface.Row(0), plain.surface.Row(0) + 6, 255);
  const Gradation black{9, 8, 7, 1, 2, 3, 0, 0, 0, 0};
  EXPECT_TRUE(ApplyGradation(plain, black));
  EXPECT_EQ(PictureOf(plain.surface).At(1, 1), (Bgr{7, 8, 9}));
  EXPECT_EQ(PictureOf(plain.surface).At(1, 0), (Bgr{255, 255, 255}));
}

// ---- the commands in a game --------------------------------------------------

// A 4 x 2 picture in alpha-mode layout: left half grey 100, mask opaque.
std::string AlphaPicture() {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, 4, 2, 24));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) std::fill(s.Row(y) + 3 * x, s.Row(y) + 3 * x + 3, 100);
  const auto bytes = EncodeBmp(s);
  return std::string(bytes.begin(), bytes.end());
}

class DrawGame : public ::testing::Test {
 protected:
  GameRun Play(const std::string& body) {
    dir.Write("a.bmp", AlphaPicture());
    dir.Write("0.txt", Utf8ToSjis(Game(body + "end\n")));
    return RunGame(dir);
  }
  static Bgr CopyAt(const GameRun& r, int x, int y) {
    return PictureOf(r.engine->graphics.screenCopy.surface).At(x, y);
  }
  GameDir dir;
};

TEST_F(DrawGame, SpriteDrawingKeepsOrRestoresTheAlpha) {
  struct Case {
    std::string draw;
    int alphaAfter;
    int cellAfter;
    Bgr pixel;  // at (20, 10) over black
  } cases[] = {
      {"drawsp 0,5,128,20,10", 128, 0, {50, 50, 50}},
      {"drawsp 0,0,300,20,10", 255, 0, {100, 100, 100}},
      {"drawsp2 0,-3,128,21,11,100,100,0", 7, 0, {50, 50, 50}},
      {"drawsp3 0,2,128,21,11,1000,0,0,1000", 7, 0, {50, 50, 50}},
      {"drawsp3 0,0,-5,21,11,1000,0,0,1000", 7, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    GameRun r = Play("lsp 0,\":a;a.bmp\",0,0,7\ndrawclear\n" + c.draw + "\n");
    ASSERT_EQ(r.Error(), "no error");
    const SpriteImage& img = r.engine->graphics.sprites[0].image;
    EXPECT_EQ(img.alpha, c.alphaAfter);
    EXPECT_EQ(img.cell, c.cellAfter);
    EXPECT_EQ(CopyAt(r, 20, 10), c.pixel);
  }
}

TEST_F(DrawGame, FillsCopiesAndTheWindow) {
  struct Case {
    std::string body;
    Bgr copy;    // the screen copy at (5, 5)
    Bgr window;  // what the window shows there
  } cases[] = {
      {"drawfill 10,20,30\n", {30, 20, 10}, {0, 0, 0}},
      {"drawfill 10,20,300\ndraw\n", {255, 20, 10}, {255, 20, 10}},
      {"drawfill 10,20,30\ndraw\ndrawclear\n", {0, 0, 0}, {30, 20, 10}},
      {"drawfill 1,2,3\ndraw\ndrawclear\nofscpy\n", {3, 2, 1}, {3, 2, 1}},
      {"drawfill 64,80,96\ndraw\nbgcpy\ndrawclear\ndrawbg\n", {96, 80, 64}, {96, 80, 64}},
      {"drawfill 64,80,96\ndraw\nbgcpy\ndrawclear\ndrawbg2 320,240,100,100,0\n",
       {96, 80, 64},
       {96, 80, 64}},
      // The default window colour #999999 multiplied into the whole screen.
      {"drawfill 255,255,255\ndrawtext\n", {153, 153, 153}, {0, 0, 0}},
      // Half size: the background covers 160..479 x 120..359 only.
      {"drawfill 64,80,96\ndraw\nbgcpy\ndrawclear\ndrawbg2 320,240,50,50,0\n",
       {0, 0, 0},
       {96, 80, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GameRun r = Play(c.body);
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(CopyAt(r, 5, 5), c.copy);
    const Frame& f = r.engine->graphics.window;
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    const uint8_t* p = f.pixels.data() + static_cast<size_t>(f.height - 1 - 5) * f.Stride() + 15;
    EXPECT_EQ((Bgr{p[0], p[1], p[2]}), c.window);
  }
}

TEST_F(DrawGame, BgcpyMakesTheWindowTheBackground) {
  GameRun r = Play("drawfill 1,2,3\ndraw\ndrawclear\nbgcpy\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.engine->graphics.backgroundName, "*bgcpy");
  EXPECT_EQ(PictureOf(r.engine->graphics.background.surface).At(639, 479), (Bgr{3, 2, 1}));
  EXPECT_EQ(CopyAt(r, 0, 0), (Bgr{3, 2, 1}));
}

TEST_F(DrawGame, GradationMarksTheSpriteDirty) {
  // The whole grey left half is the key: rows 0 and 1 take the two colours.
  // The text line shows (and empties) the dirty rectangle the load made.
  GameRun r =
      Play("lsp 0,\":a;a.bmp\",30,40\nあ\nsp_rgb_gradation 0,255,0,0,0,0,255,100,100,100,9\n");
  ASSERT_EQ(r.Error(), "no error");
  const Picture p = PictureOf(r.engine->graphics.sprites[0].image.surface);
  EXPECT_EQ(p.At(1, 0), (Bgr{0, 0, 255}));
  EXPECT_EQ(p.At(0, 1), (Bgr{255, 0, 0}));
  EXPECT_EQ(p.At(3, 1), (Bgr{9, 9, 9}));
  const DirtyRect& d = r.engine->graphics.dirty;
  EXPECT_EQ((std::array{d.x1, d.y1, d.x2, d.y2}), (std::array{30, 40, 33, 43}));
}

}  // namespace
}  // namespace vrt::test

// The author tools, run as small games: the files they write, read back.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/engine.h"
#include "graphics/decoders.h"
#include "graphics/drawing.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"
#include "support/picture_oracle.h"

namespace vrt::test {
namespace {

// A BMP file of a picture given as rows of (blue, green, red) pixels.
std::string Bmp(const std::vector<std::vector<Bgr>>& rows) {
  Surface s;
  EXPECT_TRUE(
      CreateSurface(s, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 24));
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      for (int c = 0; c < 3; ++c) s.Row(y)[3 * x + c] = static_cast<uint8_t>(rows[y][x][c]);
  const auto bytes = EncodeBmp(s);
  return std::string(bytes.begin(), bytes.end());
}

Picture ReadPicture(const GameDir& dir, const std::string& name) {
  const std::string bytes = dir.Read(name);
  Surface s;
  EXPECT_TRUE(DecodeBmp(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), s))
      << name;
  return PictureOf(s);
}

const Bgr K{0, 0, 0}, W{255, 255, 255}, R{0, 0, 200}, G{10, 10, 10}, L{130, 130, 130};

class ToolGame : public ::testing::Test {
 protected:
  GameRun Play(const std::string& body, const std::string& define = "") {
    dir.Write("0.txt", Utf8ToSjis(Game(body + "end\n", define)));
    return RunGame(dir);
  }
  GameDir dir;
};

TEST_F(ToolGame, Bw2aTrimsTransparentColumnsEquallyAndTopRows) {
  // Over black / over white: columns 0..2 transparent on the left, 6..7 on
  // the right (so two come off each side), the top row transparent. Red is
  // opaque; grey 10 over black and 130 over white gives mask 120.
  dir.Write("x_b.bmp",
            Bmp({{K, K, K, K, K, K, K, K}, {K, K, K, R, G, R, K, K}, {K, K, K, G, R, K, K, K}}));
  dir.Write("x_w.bmp",
            Bmp({{W, W, W, W, W, W, W, W}, {W, W, W, R, L, R, W, W}, {W, W, W, L, R, W, W, W}}));
  GameRun r = Play("bw2a \"x\"\n");
  ASSERT_EQ(r.Error(), "no error");
  // Columns 2..5 of rows 1..2: the black rendering, then the mask.
  const Bgr M{120, 120, 120};
  EXPECT_EQ(ReadPicture(dir, "out/x.bmp"),
            (Picture{8, 2, {K, R, G, R, W, K, M, K, K, G, R, K, W, M, K, W}}));
}

TEST_F(ToolGame, Bw2aVariantsTakePlainWhiteOrTheFoldersWithoutTrimming) {
  dir.Write("y_b.bmp", Bmp({{K, W, G}}));
  dir.Write("b/z.bmp", Bmp({{K, R, G}}));
  dir.Write("w/z.bmp", Bmp({{W, R, L}}));
  GameRun r = Play("bw2a2 \"y\"\nbw2a3 \"z.bmp\"\n");
  ASSERT_EQ(r.Error(), "no error");
  // bw2a2: black is fully transparent (not trimmed: the right edge is not),
  // white is equal to plain white (opaque), grey 10 gives (765 - 30) / 3.
  const Bgr g245{245, 245, 245}, M{120, 120, 120};
  EXPECT_EQ(ReadPicture(dir, "out/y.bmp"), (Picture{6, 1, {K, W, G, W, K, g245}}));
  // bw2a3: the edge columns stay although the left one is transparent.
  EXPECT_EQ(ReadPicture(dir, "out/z.bmp"), (Picture{6, 1, {K, R, G, W, K, M}}));
}

TEST_F(ToolGame, ChainbmpCopiesFirstThenJoinsOnTheRight) {
  dir.Write("a.bmp", Bmp({{R, G}, {G, R}}));
  dir.Write("b.bmp", Bmp({{W}, {L}, {K}}));
  GameRun first = Play("chainbmp \"a.bmp\"\n");
  ASSERT_EQ(first.Error(), "no error");
  EXPECT_EQ(ReadPicture(dir, "out.bmp"), (Picture{2, 2, {R, G, G, R}}));
  // out.bmp on the left, the 1 x 3 picture on the right, as tall as it.
  GameRun second = Play("chainbmp \"b.bmp\"\n");
  ASSERT_EQ(second.Error(), "no error");
  EXPECT_EQ(ReadPicture(dir, "out.bmp"), (Picture{3, 3, {R, G, W, G, R, L, K, K, K}}));
}

TEST_F(ToolGame, GrptestCountsNeighbourDifferencesOfEveryPlane) {
  dir.Write("g.bmp", Bmp({{Bgr{0, 0, 0}, Bgr{10, 0, 0}, Bgr{5, 0, 0}},
                          {Bgr{1, 2, 3}, Bgr{1, 2, 3}, Bgr{1, 2, 3}}}));
  GameRun r = Play("grptest \"g.bmp\"\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(dir.Read("out.txt"),
            Utf8ToSjis("\"g.bmp\" 解析結果\r\n-5 = 1\r\n0 = 10\r\n10 = 1\r\n"));
  // The picture is shown at (0, 0).
  EXPECT_EQ(PictureOf(r.engine->graphics.screenCopy.surface).At(1, 0), (Bgr{10, 0, 0}));
}

TEST_F(ToolGame, BmpcutWritesEveryTileOfTheVisibleArea) {
  // 4 x 2 in alpha mode: the visible 2 x 2 cut into 2 x 2 tiles of 1 x 1.
  dir.Write("p.bmp", Bmp({{R, G, W, W}, {L, K, W, W}}));
  GameRun r = Play("bmpcut \":a;p.bmp\",2,2\n");
  ASSERT_EQ(r.Error(), "no error");
  struct Tile {
    std::string name;
    Bgr pixel;
  } tiles[] = {{"_:a;p.bmp00.bmp", R},
               {"_:a;p.bmp10.bmp", G},
               {"_:a;p.bmp01.bmp", L},
               {"_:a;p.bmp11.bmp", K}};
  for (const Tile& t : tiles)
    EXPECT_EQ(ReadPicture(dir, t.name), (Picture{1, 1, {t.pixel}})) << t.name;
}

TEST_F(ToolGame, AMissingInputIsReportedByTheImageLoader) {
  struct Case {
    std::string command, missing;
  } cases[] = {{"bw2a \"none\"", "none_b.bmp"},
               {"bw2a3 \"none.bmp\"", "b\\none.bmp"},
               {"chainbmp \"none.bmp\"", "none.bmp"},
               {"grptest \"none.bmp\"", "none.bmp"},
               {"bmpcut \"none.bmp\",1,1", "none.bmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Play(c.command + "\n").Error(),
              "ロードエラー|ファイル" + c.missing + "を開けません。");
  }
  // With noloaderror the tools quietly do nothing.
  GameRun quiet = Play("bw2a \"none\"\nchainbmp \"none.bmp\"\n", "noloaderror\n");
  EXPECT_EQ(quiet.Error(), "no error");
  EXPECT_FALSE(dir.Exists("out.bmp"));
}

TEST_F(ToolGame, CreatedummyAndFont2bmpDrawTheirTexts) {
  GameRun r = Play("font2bmp \"ＭＳ ゴシック\",8,16\n", "createdummy \"dummy.bmp\"\n");
  ASSERT_EQ(r.Error(), "no error");
  const Picture dummy = ReadPicture(dir, "dummy.bmp");
  ASSERT_EQ(dummy.width, 640);
  ASSERT_EQ(dummy.height, 480);
  int dark = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool band = y >= 180 && y < 280;
      if (!band) {
        ASSERT_EQ(dummy.At(x, y), W) << x << "," << y;
      }
      if (band && dummy.At(x, y)[0] < 128) ++dark;
    }
  EXPECT_GT(dark, 500);

  const Picture sheet = ReadPicture(dir, "testfont.bmp");
  ASSERT_EQ(sheet.width, 57 * 8);
  ASSERT_EQ(sheet.height, 16);
  auto lit = [&](int cell) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = cell * 8; x < cell * 8 + 8; ++x) n += sheet.At(x, y)[0] > 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(lit(0), 0);   // the space
  EXPECT_GT(lit(1), 5);   // 0
  EXPECT_GT(lit(56), 1);  // the colon, last
}

TEST_F(ToolGame, ConvgifCopiesThePictureIntoTheBackground) {
  dir.Write("c.bmp", Bmp({{R, G}, {L, W}}));
  GameRun r = Play("convgif \"c.bmp\"\n");
  ASSERT_EQ(r.Error(), "no error");
  const Picture bg = PictureOf(r.engine->graphics.background.surface);
  ASSERT_EQ(bg.width, 640);
  EXPECT_EQ(bg.At(0, 0), R);
  EXPECT_EQ(bg.At(1, 1), W);
  EXPECT_EQ(bg.At(2, 0), K);
  EXPECT_EQ(Play("convgif \"none.gif\"\n").Error(), "ロードエラー|ファイルnone.gifを開けません。");
}

TEST(PanoramaWarp, SqueezesTheSideColumnsAndKeepsTheCentre) {
  Surface s;
  ASSERT_TRUE(CreateSurface(s, 640, 480, 24));
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) s.Row(y)[3 * x] = static_cast<uint8_t>(y / 2);
  PanoramaWarp(s);
  // Column 0: c = cos(-320 x 3.14 / 640), rows 26..453 spread over 0..479.
  const int shrink = std::abs(static_cast<int>(640 * (1 - std::cos(-320 * 3.14 / 640)) / 24.0));
  ASSERT_EQ(shrink, 26);
  EXPECT_EQ(s.Row(0)[0], 13);
  EXPECT_EQ(s.Row(479)[0], 453 / 2);
  EXPECT_EQ(s.Row(0)[3 * 320], 0);
  EXPECT_EQ(s.Row(479)[3 * 320], 239);
}

}  // namespace
}  // namespace vrt::test

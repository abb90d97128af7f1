// Sprites loaded through the vrt program from packed archive entries, with
// what the state dump and the queries say of them, and errors of image
// loading as the automation interface shows them.
#include <gtest/gtest.h>

#include <string>

#include "core/surface.h"
#include "graphics/decoders.h"
#include "support/archive_writer.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// A 12 x 5 picture: three cells of 4 x 5.
std::string Picture() {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, 12, 5, 24));
  const auto bmp = EncodeBmp(s);
  return std::string(bmp.begin(), bmp.end());
}

TEST(SpritesProgram, PicturesFromBothPackedKindsOfVtaEntries) {
  GameDir game;
  const std::string bmp = Picture();
  const auto spb = EncodeSpb([] {
    Surface s;
    EXPECT_TRUE(CreateSurface(s, 7, 3, 24));
    return s;
  }());
  game.Write("arc.vta",
             VtaArchive({Packed("bg\\lz.bmp", bmp),
                         VtaItem{"sp.bmp", std::string(spb.begin(), spb.end()), 1, {}, {}, {}}}));
  game.Write("0.txt", Game("lsp 1,\":l/3,100,0;bg/lz.bmp\",5,6\nlsph 2,\"SP.BMP\",0,0,128\n"
                           "getspsize 1,%1,%2,%3\ngetspsize 2,%4,%5\nend\n",
                           "vta\n"));
  Process p =
      RunVrt({"--headless", "--shots", game.path(), "--state-on-exit", "s.txt", game.path()});
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(game.Read("s.txt"),
            "pos 0.txt 9\n%1 4\n%2 5\n%3 3\n%4 7\n%5 3\nstack 0\nbg \"black\"\n"
            "sprite 1 \":l/3,100,0;bg/lz.bmp\" 5 6 1 0 -1\n"
            "sprite 2 \"SP.BMP\" 0 0 0 0 128\n"
            "window 0 0 0 640 480\nfont \"ＭＳ ゴシック\" \"ＭＳ ゴシック\" 0\npen 0 0\npage \"\"\n"
            "vta 0 \"\" \"\"\n");
}

TEST(SpritesProgram, AMissingPictureIsTheErrorBox) {
  GameDir game;
  game.Write("0.txt", Game("lsp 1,\"none.bmp\",0,0\nend\n"));
  Process p = RunVrt({"--headless", game.path()});
  EXPECT_NE(p.err.find("vrt: error box: ロードエラー\nファイルnone.bmpを開けません。"),
            std::string::npos)
      << p.err;
}

}  // namespace
}  // namespace vrt::test

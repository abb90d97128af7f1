// monocro, nega and getbgname, run as small games in-process; the colour
// effects they turn on are drawn by the composition.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/engine.h"
#include "graphics/compose.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

TEST(ScreenCommands, MonocroTakesAColourAStringOrOff) {
  struct Case {
    std::string body;
    bool on;
    std::array<int, 3> rgb;
  } cases[] = {
      {"monocro #ff8000\n", true, {255, 128, 0}},
      {"mov $1,\"#102030\"\nmonocro $1\n", true, {0x10, 0x20, 0x30}},
      {"monocro #ff8000\nmonocro off\n", false, {255, 128, 0}},
      {"monocro #ff8000\nmonocro \"off\"\n", false, {255, 128, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GameRun r = RunScript(Game(c.body + "end\n"));
    ASSERT_EQ(r.Error(), "no error");
    const SceneSettings& s = r.engine->graphics.scene;
    EXPECT_EQ(s.monochrome, c.on);
    EXPECT_EQ((std::array{s.monoR, s.monoG, s.monoB}), c.rgb);
  }
  EXPECT_EQ(RunScript(Game("monocro orange\nend\n")).Error(),
            "構文エラー|monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
  EXPECT_EQ(RunScript(Game("monocro \"#12\"\nend\n")).Error(),
            "構文エラー|カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
}

TEST(ScreenCommands, NegaAndMonocroReachTheComposedPicture) {
  GameRun r = RunScript(Game("nega 1\nmonocro #ff0000\nend\n"));
  ASSERT_EQ(r.Error(), "no error");
  Engine& e = *r.engine;
  EXPECT_EQ(e.graphics.scene.negative, 1);
  EXPECT_FALSE(e.graphics.dirty.Empty());
  // Black inverted to white, then grey 255 tinted red: (0, 0, 255) in BGR.
  ComposeRect(e, nullptr);
  const uint8_t* p = e.graphics.composition.surface.Row(5) + 3 * 5;
  EXPECT_EQ((std::array{int{p[0]}, int{p[1]}, int{p[2]}}), (std::array{0, 0, 255}));
}

TEST(ScreenCommands, GetbgnameWantsAStringVariable) {
  EXPECT_EQ(RunScript(Game("end\n", "getbgname %1\n")).Error(),
            "構文エラー|getbgnameの第一引数は文字変数です。");
  EXPECT_EQ(RunScript(Game("end\n", "getbgname $4096\n")).Error(),
            "エラー|文字列変数番号が範囲外です。");
  // $300 is a global variable: the game start does not clear it.
  GameRun r = RunScript(Game("end\n", "mov $300,\"x\"\ngetbgname $300\n"));
  ASSERT_EQ(r.Error(), "no error");
  // The background starts black in the definition section too.
  EXPECT_EQ(r.Str(300), "black");
}

}  // namespace
}  // namespace vrt::test

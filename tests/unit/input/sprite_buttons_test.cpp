// The sprite-button set (bsp, bdef, btime, bclear, bexec) in running games:
// the result strings and numbers for clicks, wheel, time-out, skip and auto
// mode and held keys in their order; which entry is hovered; the actions it
// runs; the limits and errors.
#include <gtest/gtest.h>

#include <string>

#include "core/engine.h"
#include "graphics/decoders.h"
#include "host/host.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// A 60 x 20 picture: three 20 x 20 cells with ":c/3;", two with ":c/2;".
std::string Picture() {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, 60, 20, 24));
  const auto bytes = EncodeBmp(s);
  return std::string(bytes.begin(), bytes.end());
}

class SpriteButtonGame : public ::testing::Test {
 protected:
  // Sprite 7 three cells at (100, 100), sprite 8 two cells at (110, 110).
  GameRun Play(const std::string& body, const std::string& input, const std::string& define = "") {
    dir.Write("a.bmp", Picture());
    dir.Write("0.txt",
              Game("lsp 7,\":c/3;a.bmp\",100,100\nlsp 8,\":c/2;a.bmp\",110,110\n" + body + "end\n",
                   define));
    return RunGame(dir, input);
  }
  GameDir dir;
};

struct ResultCase {
  const char* name;
  std::string body;  // before "bexec $1,%2"
  std::string input;
  std::string text;
  int32_t number;
};

TEST_F(SpriteButtonGame, BexecGivesTheResultAsTextAndNumber) {
  const ResultCase cases[] = {
      {"a click on an entry", "bsp 7\n", "idle\nclick 105 105\n", "S7", 7},
      {"the later of two overlapping entries", "bsp 7\nbsp 8\n", "idle\nclick 115 115\n", "S8", 8},
      {"the later again, other order", "bsp 8\nbsp 7\n", "idle\nclick 115 115\n", "S7", 7},
      {"the right and bottom edges count", "bsp 7\n", "idle\nclick 120 120\n", "S7", 7},
      {"past them is no entry", "bsp 7\n", "idle\nclick 121 105\n", "LCLICK", -1},
      {"a click elsewhere", "bsp 7\n", "idle\nclick 5 5\n", "LCLICK", -1},
      {"a sprite not loaded is not added", "bsp 9\n", "idle\nclick 5 5\n", "LCLICK", -1},
      {"bclear empties the set", "bsp 7\nbclear\n", "idle\nclick 105 105\n", "LCLICK", -1},
      {"a right click", "bsp 7\n", "idle\nrclick 105 105\n", "RCLICK", -1},
      {"the wheel turned up", "bsp 7\n", "idle\nwheel up\n", "WHEELUP", -1},
      {"the wheel turned down", "bsp 7\n", "idle\nwheel down\n", "WHEELDOWN", -1},
      {"the time-out", "bsp 7\nbtime 3000\n", "", "TIMEOUT", -1},
      {"skip mode", "bsp 7\n", "idle\nmenu 40006\n", "SKIP", -1},
      {"auto mode", "bsp 7\n", "idle\nmenu 40019\n", "AUTO", -1},
      {"a held key", "bsp 7\n", "keydown a\n", "A", -1},
      {"a key pressed meanwhile", "bsp 7\n", "idle\nkey F5\n", "F5", -1},
      {"letters before digits", "", "keydown 1\nkeydown z\n", "Z", -1},
      {"digits before SPACE", "", "keydown Space\nkeydown 0\n", "0", -1},
      {"SPACE before RETURN", "", "keydown Return\nkeydown Space\n", "SPACE", -1},
      {"RETURN before CTRL", "", "keydown Ctrl\nkeydown Return\n", "RETURN", -1},
      {"CTRL before the arrows", "", "keydown Up\nkeydown Ctrl\n", "CTRL", -1},
      {"UP DOWN LEFT RIGHT", "", "keydown Right\nkeydown Left\nkeydown Down\n", "DOWN", -1},
      {"the arrows before F1", "", "keydown F1\nkeydown Right\n", "RIGHT", -1},
      {"F12 before PAGEUP", "", "keydown PageUp\nkeydown F12\n", "F12", -1},
      {"PAGEUP before PAGEDOWN", "", "keydown PageDown\nkeydown PageUp\n", "PAGEUP", -1},
      {"PAGEDOWN before SHIFT", "", "keydown Shift\nkeydown PageDown\n", "PAGEDOWN", -1},
      {"SHIFT before ESC", "", "keydown Escape\nkeydown Shift\n", "SHIFT", -1},
      {"ESC last", "", "keydown Escape\nkeydown Insert\n", "ESC", -1},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun r = Play("mov %2,99\n" + c.body + "bexec $1,%2\n", c.input);
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(r.stopReason, "");
    EXPECT_EQ(r.Str(1), c.text);
    EXPECT_EQ(r.Num(2), c.number);
  }
}

// Every variable after the first takes the same result; the dump shows them.
TEST_F(SpriteButtonGame, FurtherVariablesTakeTheSameResult) {
  GameRun r = Play("bsp 7\nbexec %1,$2,%3\n", "idle\nclick 101 119\n");
  ASSERT_EQ(r.Error(), "no error");
  const std::string dump = StateDump(*r.engine);
  EXPECT_NE(dump.find("%1 7\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("%3 7\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("$2 \"S7\"\n"), std::string::npos) << dump;
}

// The time-out counts from the first bexec after btime, over several waits.
TEST_F(SpriteButtonGame, TheTimeOutCountsFromTheFirstBexecAfterBtime) {
  GameRun r = Play("bsp 7\nbtime 1000\nresettimer\nbexec $1\nbexec $2\ngettimer %3\n",
                   "wait 600\nclick 105 105\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Str(1), "S7");
  EXPECT_EQ(r.Str(2), "TIMEOUT");
  EXPECT_GT(r.Num(3), 1000);
  EXPECT_LT(r.Num(3), 1100);
}

// Without action strings: off shows cell 0, hover cell 1, a click cell 2
// (a sprite of two cells has no click action).
TEST_F(SpriteButtonGame, TheDefaultActionsShowTheCells) {
  GameRun hovered = Play("bsp 7\nbexec $1\n", "idle\nmove 105 105\nwait 50\nrclick\n");
  ASSERT_EQ(hovered.Error(), "no error");
  EXPECT_EQ(hovered.Str(1), "RCLICK");
  EXPECT_EQ(hovered.engine->graphics.sprites[7].image.cell, 1);
  EXPECT_EQ(hovered.engine->graphics.sprites[7].visible, 1);

  GameRun three = Play("bsp 7\nbexec $1\n", "idle\nclick 105 105\n");
  ASSERT_EQ(three.Error(), "no error");
  EXPECT_EQ(three.engine->graphics.sprites[7].image.cell, 2);

  GameRun two = Play("bsp 8\nbexec $1\n", "idle\nclick 125 125\n");
  ASSERT_EQ(two.Error(), "no error");
  EXPECT_EQ(two.Str(1), "S8");
  EXPECT_EQ(two.engine->graphics.sprites[8].image.cell, 1);
}

// Given actions: hovering an entry runs its hover action and every other
// entry's off action; leaving all runs the default action; a click runs the
// click action before the result.
TEST_F(SpriteButtonGame, GivenActionsRunOnHoverLeaveAndClick) {
  const std::string setup =
      "vsp 8,0\nbsp 7,\"C8\",\"P8,1\",\"M8,5,6\"\nbdef \"M8,40,50\"\nbexec $1\n";
  GameRun hovered = Play(setup, "idle\nmove 105 105\nwait 50\nrclick\n");
  ASSERT_EQ(hovered.Error(), "no error");
  const Sprite& h = hovered.engine->graphics.sprites[8];
  EXPECT_EQ(hovered.Str(1), "RCLICK");
  EXPECT_EQ(h.visible, 1);
  EXPECT_EQ(h.image.cell, 1);

  GameRun left = Play(setup, "idle\nmove 105 105\nwait 50\nmove 300 300\nwait 50\nrclick\n");
  ASSERT_EQ(left.Error(), "no error");
  const Sprite& l = left.engine->graphics.sprites[8];
  // Leaving: the off action hides 8, then the default action moves it back.
  EXPECT_EQ(l.visible, 1);
  EXPECT_EQ(l.x, 40);
  EXPECT_EQ(l.y, 50);

  GameRun clicked = Play(setup, "idle\nclick 105 105\n");
  ASSERT_EQ(clicked.Error(), "no error");
  const Sprite& c = clicked.engine->graphics.sprites[8];
  EXPECT_EQ(clicked.Str(1), "S7");
  EXPECT_EQ(c.x, 5);
  EXPECT_EQ(c.y, 6);
}

TEST_F(SpriteButtonGame, ErrorsOfTheSpriteButtonCommands) {
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"bexec 5\n", "構文エラー|bexecの引数は文字変数か数値変数です。"},
      {"bexec $1,7\n", "構文エラー|bexecの引数は文字変数か数値変数です。"},
      {"bsp 1000\n", "エラー|スプライト番号1000が範囲外です。"},
      {"for %1=1 to 257\nbsp 7\nnext\n", "エラー|ボタンが多すぎます。"},
      {"for %1=1 to 256\nbsp 7\nnext\n", "no error"},
      {"bsp 7,\"\",\"X\",\"\"\nbexec $1\n", "エラー|拡張ボタン指定が間違っています：X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GameRun r = Play(c.body, "idle\nmove 105 105\nclick 5 5\n");
    EXPECT_EQ(r.Error(), c.error);
  }
}

}  // namespace
}  // namespace vrt::test

// Key names (checkkey and the exported VrtGetKey share them) and the
// exported keyboard and mouse queries, asked of an engine whose run left
// keys held and the pointer somewhere.
#include "input/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "core/engine.h"
#include "extension/exports.h"
#include "extension/running_engine.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

TEST(Keys, NamesGiveTheirKeyCodes) {
  struct Case {
    std::string name;
    uint32_t code;
  } cases[] = {
      {"a", 'A'},
      {"Z", 'Z'},
      {"7", '7'},
      {" ", 32},
      {"space", 32},
      {"Esc", 27},
      {"ctrl", 17},
      {"UP", 38},
      {"down", 40},
      {"left", 37},
      {"right", 39},
      {"f1", 112},
      {"F12", 123},
      {"return", 13},
      {"Enter", 13},
      {"pageup", 33},
      {"PageDown", 34},
      {"shift", 16},
      {"", 0},
      {"alt", 0},
      {"F13", 0},
      {"spacebar", 0},
      {std::string(64, 'x'), 0},
      // Only the first 63 characters count.
      {"SHIFT" + std::string(58, 'x'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyCodeOfName(c.name), c.code);
  }
}

TEST(Keys, TheExportsAskTheRunningEngine) {
  GameRun r = RunScript(Game("wait 10\nclick\n"), "keydown a\nkeydown F5\nmove 12 34\n");
  ASSERT_EQ(r.stopReason, "input ended");
  {
    RunningEngineScope running(*r.engine);
    EXPECT_EQ(VrtGetKey("a"), 1);
    EXPECT_EQ(VrtGetKey("A"), 1);
    EXPECT_EQ(VrtGetKey("f5"), 1);
    EXPECT_EQ(VrtGetKey("F6"), 0);
    EXPECT_EQ(VrtGetKey("b"), 0);
    EXPECT_EQ(VrtGetKey("nothing"), 0);
    EXPECT_EQ(VrtGetKey(nullptr), 0);
    int x = 0, y = 0;
    VrtGetMouse(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    struct Pointer {
      int x, y;
      int wantX, wantY;
    } pointers[] = {{640, 480, 640, 480}, {641, 5, -1, -1}, {5, -1, -1, -1}, {0, 0, 0, 0}};
    for (const Pointer& p : pointers) {
      r.platform->WarpPointer(p.x, p.y);
      VrtGetMouse(&x, &y);
      EXPECT_EQ(x, p.wantX) << p.x << "," << p.y;
      EXPECT_EQ(y, p.wantY) << p.x << "," << p.y;
    }
  }
  // Without a running engine nothing is held and the pointer is nowhere.
  EXPECT_EQ(VrtGetKey("a"), 0);
  int x = 0, y = 0;
  VrtGetMouse(&x, &y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

}  // namespace
}  // namespace vrt::test

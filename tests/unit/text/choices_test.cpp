// The text choices (select, selgosub, selnum) in running games: the choice
// taken by the mouse and by the arrow keys (wrapping around), the empty
// choices left out, the page committed and cleared, the limits and errors,
// and the two colours at the pixels the window's geometry gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"
#include "support/platform_fixture.h"

namespace vrt::test {
namespace {

// The default window: cells from (21, 16), 26 pixels across, lines 28
// pixels apart. A point inside choice line n, first cell.
constexpr int kX = 30;
int LineY(int n) {
  return 16 + 28 * n + 5;
}
std::string ClickLine(int n) {
  return "click " + std::to_string(kX) + " " + std::to_string(LineY(n)) + "\n";
}

struct PickCase {
  const char* name;
  std::string choices;  // selnum's list after "%1,"
  std::string input;
  int32_t chosen;
};

TEST(Choices, SelnumGivesTheIndexOfTheChoiceTaken) {
  const PickCase cases[] = {
      {"a click on the second line", "\"あい\",\"うえお\"", "idle\n" + ClickLine(1), 1},
      {"a click beyond the longest choice is ignored", "\"あい\",\"うえお\"",
       "idle\nclick 120 " + std::to_string(LineY(0)) + "\n" + ClickLine(0), 0},
      {"the end of the longest choice counts", "\"あい\",\"うえお\"",
       "idle\nclick 98 " + std::to_string(LineY(0)) + "\n", 0},
      {"a click below the list is ignored", "\"あ\",\"い\"", "idle\n" + ClickLine(2) + ClickLine(1),
       1},
      {"empty choices are left out", "\"\",\"あ\",\"\",\"い\"", "idle\n" + ClickLine(1), 1},
      {"Down from nothing takes the first", "\"あ\",\"い\",\"う\"", "idle\nkey Down\nkey Return\n",
       0},
      {"Up from nothing takes the last", "\"あ\",\"い\",\"う\"", "idle\nkey Up\nkey Return\n", 2},
      {"Down wraps to the first", "\"あ\",\"い\"",
       "idle\nkey Down\nkey Down\nkey Down\nkey Space\n", 0},
      {"Up wraps to the last", "\"あ\",\"い\",\"う\"",
       "idle\nkey Up\nkey Up\nkey Up\nkey Up\nkey Return\n", 2},
      {"keys go on from the hovered choice", "\"あ\",\"い\",\"う\"",
       "idle\nmove 30 " + std::to_string(LineY(1)) + "\nkey Down\nkey Return\n", 2},
      {"a right click lets the list go on", "\"あ\",\"い\"", "idle\nrclick 30 20\n" + ClickLine(1),
       1},
      {"a wheel turn lets the list go on", "\"あ\",\"い\"", "idle\nwheel up\n" + ClickLine(0), 0},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun r = RunScript(Game("mov %1,-7\nselnum %1," + c.choices + "\nend\n"), c.input);
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(r.stopReason, "");
    EXPECT_EQ(r.Num(1), c.chosen);
  }
}

TEST(Choices, AHeldArrowStepsAgainOnlyAfterItsRepeatTime) {
  // Held for 600 ms: the press and at most one step per 125 ms after it.
  GameRun r = RunScript(Game("selnum %1,\"あ\",\"い\",\"う\",\"え\",\"お\",\"か\",\"き\"\nend\n"),
                        "idle\nkeydown Down\nwait 600\nkeyup Down\nkey Return\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_GE(r.Num(1), 3);
  EXPECT_LE(r.Num(1), 5);
}

const std::string kBranches = "*a\nmov %1,1\nend\n*b\nmov %1,2\nend\n*c\nmov %1,3\nend\n";

TEST(Choices, SelectJumpsToTheLabelOfTheShownChoice) {
  struct Case {
    std::string list;
    std::string input;
    int32_t v1;
  } cases[] = {
      {"\"あ\",*a,\"い\",*b,\"う\",*c", "idle\n" + ClickLine(2), 3},
      {"\"\",*a,\"い\",*b,\"う\",*c", "idle\n" + ClickLine(0), 2},
      // The list goes on over the next line after a comma.
      {"\"あ\",*a,\n  \"い\",*b", "idle\n" + ClickLine(1), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    GameRun r = RunScript(Game("select " + c.list + "\nmov %1,9\nend\n" + kBranches), c.input);
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(r.Num(1), c.v1);
  }
}

TEST(Choices, SelgosubReturnsBehindTheCommand) {
  GameRun r = RunScript(Game("selgosub \"あ\",*s,\"い\",*t\nmov %2,5\nend\n"
                             "*s\nmov %1,1\nreturn\n*t\nmov %1,2\nreturn\n"),
                        "idle\n" + ClickLine(1));
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(1), 2);
  EXPECT_EQ(r.Num(2), 5);
  EXPECT_EQ(r.engine->script.session.callDepth, 0);
}

// The list starts on the pen's line; the choice commits the page to the log
// and clears it, and the dump shows the result and the empty page.
TEST(Choices, TheListFollowsThePenAndTheChoiceCommitsThePage) {
  GameRun r = RunScript(Game("あいう\nselnum %1,\"え\",\"お\"\nend\n"), "idle\n" + ClickLine(2));
  ASSERT_EQ(r.Error(), "no error");
  const TextLogPage& log = r.engine->text.log;
  ASSERT_EQ(log.pages.size(), 1u);
  EXPECT_EQ(SjisToUtf8(log.pages[0]), "あいう\n");
  const std::string dump = StateDump(*r.engine);
  EXPECT_NE(dump.find("%1 1\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("pen 0 0\npage \"\"\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("window 1 "), std::string::npos) << dump;
}

TEST(Choices, ErrorsOfTheChoiceCommands) {
  std::string fifty, fiftyOne;
  for (int k = 0; k < 50; ++k) fifty += ",\"あ\"";
  fiftyOne = fifty + ",\"い\"";
  // A stack 1000 deep: selgosub has no room for its return.
  const std::string deep =
      "mov %1,0\n*r\ninc %1\nif %1 <= 1000 gosub *r\nselgosub \"あ\",*x\nend\n*x\nreturn\n";
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"selnum $1,\"あ\"\n", "構文エラー|selnumの第一引数は数値変数です。"},
      {"selnum %1" + fiftyOne + "\n", "エラー|選択肢が多すぎます。"},
      {"selnum %1,\"\",\"\"\n", "エラー|選択肢がありません。"},
      {"select \"あ\",*a,\"\",*b" + std::string(",\"い\",*a") + "\nend\n*a\n", "no error"},
      {"selnum %1" + fifty + ",\"\"\n", "no error"},
      {"select \"あ\"\n", "構文エラー|コンマが必要なところにコンマが有りません。"},
      {deep, "スタックエラー|gosub文のせいでスタックが溢れました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 60));
    GameRun r = RunScript(Game(c.body + "end\n"), "idle\n" + ClickLine(0));
    EXPECT_EQ(r.Error(), c.error);
  }
}

// "■" fills the middle of its cell: its centre pixel shows the colour
// itself (the shadow of the pixel to its left is drawn over).
TEST(Choices, TheHoveredChoiceIsDrawnInTheOnColourTheOthersInTheOff) {
  GameDir dir;
  dir.Write("0.txt", Sj(Game("selnum %1,\"■■\",\"■\"\nend\n", "selectcolor #ff0000,#00ff00\n")));
  const std::string y0 = std::to_string(LineY(0)), y1 = std::to_string(LineY(1));
  GameRun r =
      RunGame(dir, "idle\nshot off.png\nmove 60 " + y0 + "\nwait 50\nshot on.png\nmove 60 " + y1 +
                       "\nwait 50\nshot moved.png\nmove 300 400\nwait 50\n"
                       "shot away.png\nclick 60 " +
                       y0 + "\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(1), 0);
  const Rgb red{255, 0, 0}, green{0, 255, 0};
  // Cell centres: choice 0 cells 0 and 1, choice 1 cell 0.
  const int cx0 = 21 + 13, cx1 = 21 + 26 + 13, cy0 = 16 + 13, cy1 = 16 + 28 + 13;
  struct Shot {
    const char* file;
    Rgb first, second;
  } shots[] = {
      {"off.png", green, green},
      {"on.png", red, green},
      {"moved.png", green, red},
      {"away.png", green, green},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.file);
    int w = 0, h = 0;
    std::vector<Rgb> px;
    ASSERT_TRUE(ReadPng(dir.path() + "/" + s.file, w, h, px));
    auto at = [&](int x, int y) { return px[size_t(y) * w + x]; };
    EXPECT_EQ(at(cx0, cy0), s.first);
    EXPECT_EQ(at(cx1, cy0), s.first);
    EXPECT_EQ(at(cx0, cy1), s.second);
    // Beyond the longest choice the window stays as it was.
    EXPECT_EQ(at(21 + 2 * 26 + 13, cy0), (Rgb{0, 0, 0}));
  }
  // The chosen list is gone with the page.
  EXPECT_EQ(r.engine->text.alpha[size_t(cy0) * 640 + cx0], 0);
}

// Only the changed choice is redrawn: a hover repaints its own lines and
// leaves every other pixel of the window as it was.
TEST(Choices, AHoverChangesOnlyTheHoveredChoicesPixels) {
  GameDir dir;
  dir.Write("0.txt", Sj(Game("selnum %1,\"■■\",\"■\"\nend\n", "selectcolor #ff0000,#00ff00\n")));
  GameRun r = RunGame(dir, "idle\nshot off.png\nmove 60 " + std::to_string(LineY(1)) +
                               "\nwait 50\nshot on.png\nclick\n");
  ASSERT_EQ(r.Error(), "no error");
  int w = 0, h = 0;
  std::vector<Rgb> off, on;
  ASSERT_TRUE(ReadPng(dir.path() + "/off.png", w, h, off));
  ASSERT_TRUE(ReadPng(dir.path() + "/on.png", w, h, on));
  int changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (off[size_t(y) * w + x] == on[size_t(y) * w + x]) continue;
      ++changed;
      EXPECT_TRUE(y >= 16 + 28 && y < 16 + 56 && x >= 21 && x < 21 + 26 + 2) << x << "," << y;
    }
  EXPECT_GT(changed, 100);
}

}  // namespace
}  // namespace vrt::test

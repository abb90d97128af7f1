// The click and page waits of display text: where their cursors appear in
// the window, how they animate on the clock and what they leave behind;
// and the click wait's own rules (skip and auto mode) on an engine driven
// directly.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

#include "core/engine.h"
#include "graphics/decoders.h"
#include "input/waits.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// A window of five 20-pixel cells a line (steps 22 and 24) at 10, 10.
const std::string kSmallWindow = "setwindow 10,10,5,4,20,20,2,4,0,0,0,#ffffff,0,0,639,479\n";

struct Bgr {
  uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

// Three 8 x 8 cells in the cell colours; the picture's top-left pixel is
// the transparent key of the ":l" tags.
constexpr std::array<Bgr, 3> kCells = {Bgr{0, 0, 200}, Bgr{0, 200, 0}, Bgr{200, 0, 0}};
constexpr Bgr kKey{255, 0, 255};

std::string CursorBmp() {
  Surface s;
  CreateSurface(s, 24, 8, 24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x) {
      const Bgr c = (x == 0 && y == 0) ? kKey : kCells[static_cast<size_t>(x / 8)];
      uint8_t* p = s.Row(y) + 3 * x;
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  const std::vector<uint8_t> bytes = EncodeBmp(s);
  return std::string(bytes.begin(), bytes.end());
}

Bgr Shown(const Engine& e, int x, int y) {
  const Frame& f = e.graphics.window;
  const uint8_t* p = f.pixels.data() + static_cast<size_t>(f.height - 1 - y) * f.Stride() + 3 * x;
  return {p[0], p[1], p[2]};
}

Bgr Composed(const Engine& e, int x, int y) {
  const uint8_t* p = e.graphics.composition.surface.Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

GameRun RunWithCursors(const std::string& body, const std::string& input,
                       long long maxMs = 600000) {
  GameDir dir;
  dir.Write("cursor0.bmp", CursorBmp());
  dir.Write("cursor1.bmp", CursorBmp());
  dir.Write("cur.bmp", CursorBmp());
  dir.Write("0.txt", Utf8ToSjis(Game(kSmallWindow + body)));
  return RunGame(dir, input, maxMs);
}

struct PlaceCase {
  const char* name;
  std::string body;
  int x, y;      // the cursor's top-left corner
  int waitKind;  // the wait the run stopped in
};

TEST(WaitCursor, TheCursorIsDrawnWhereTheTextWaits) {
  const PlaceCase cases[] = {
      {"the click cursor after the pen", "あ@\nend\n", 32, 10, 1},
      {"on the second line", "あいう\nえ@\nend\n", 32, 34, 1},
      {"the page cursor", "あい\\\nend\n", 54, 10, 2},
      {"moved from the pen", "setcursor 0,\":l/3,160,2;cur.bmp\",4,2\nあ@\nend\n", 36, 12, 1},
      {"at an absolute place", "abssetcursor 1,\":l/3,160,2;cur.bmp\",300,200\nあ\\\nend\n", 300,
       200, 2},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun r = RunWithCursors(c.body, "");
    ASSERT_EQ(r.Error(), "no error");
    ASSERT_EQ(r.stopReason, "input ended");
    ASSERT_EQ(r.engine->text.pen.waitKind, c.waitKind);
    const SpriteImage& cursor = r.engine->input.cursors[c.waitKind - 1].image;
    const Bgr cell = kCells[static_cast<size_t>(cursor.cell)];
    for (int dy = 0; dy < 8; ++dy)
      for (int dx = 0; dx < 8; ++dx) {
        if (dx == 0 && dy == 0) continue;
        ASSERT_EQ(Shown(*r.engine, c.x + dx, c.y + dy), cell) << dx << "," << dy;
      }
    // The key colour is transparent, and nothing is drawn beside the cell.
    EXPECT_NE(Shown(*r.engine, c.x, c.y), kKey);
    EXPECT_EQ(Shown(*r.engine, c.x + 8, c.y + 4), Composed(*r.engine, c.x + 8, c.y + 4));
  }
}

TEST(WaitCursor, TheCursorAnimatesOnTheClockAndIsRemovedAfterTheWait) {
  // Three cells of 160 ms, played once: when the time limit stops the
  // wait, most of a second in, the last cell is shown.
  GameRun waiting = RunWithCursors("abssetcursor 0,\":l/3,160,1;cur.bmp\",300,300\nあ@\nend\n",
                                   "idle\nmove 1 1\n", 1500);
  ASSERT_EQ(waiting.stopReason, "time limit reached");
  EXPECT_EQ(waiting.engine->input.cursors[0].image.cell, 2);
  EXPECT_EQ(Shown(*waiting.engine, 304, 304), kCells[2]);

  GameRun clicked = RunWithCursors("abssetcursor 0,\":l/3,160,2;cur.bmp\",300,300\nあ@\nclick\n",
                                   "idle\nclick 1 1\n");
  ASSERT_EQ(clicked.stopReason, "input ended");
  EXPECT_EQ(clicked.engine->text.pen.waitKind, 0);  // in `click`, which draws no cursor
  for (int d = 1; d < 8; ++d)
    EXPECT_EQ(Shown(*clicked.engine, 300 + d, 300 + d),
              Composed(*clicked.engine, 300 + d, 300 + d));
}

TEST(Spwait, WaitsForTheCellAnimationToRunThroughOnce) {
  struct Case {
    const char* name;
    std::string tag;
    int32_t atLeast, below;  // ms spwait took
    int cell;                // the sprite's cell afterwards
  } cases[] = {
      // Cells of 100 ms: cell 2 is reached after about 200 ms, then shown
      // for its own 100 ms.
      {"looping", ":l/3,100,0;cur.bmp", 300, 320, 2},
      {"once", ":l/3,100,1;cur.bmp", 300, 320, 2},
      // Bouncing: 0, 1, 2, 1, 0 and the last interval.
      {"bouncing", ":l/3,100,2;cur.bmp", 500, 530, 0},
      {"a single cell does not wait", ":l;cur.bmp", 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun r =
        RunWithCursors("lsp 1,\"" + c.tag + "\",0,0\nresettimer\nspwait 1\ngettimer %1\nend\n", "");
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_GE(r.Num(1), c.atLeast);
    EXPECT_LT(r.Num(1), c.below);
    const SpriteImage& image = r.engine->graphics.sprites[1].image;
    EXPECT_EQ(image.cell, c.cell);
    // The looping animation's own interval is back.
    if (image.cellCount == 3) {
      EXPECT_EQ(image.cellDuration, 100);
    }
  }
}

TEST(WaitCursor, AutoModeCountsTheCharactersOfThePiece) {
  struct Case {
    std::string body, input;
    int chars;
  } cases[] = {
      {"あいうえおかきくけこ@\nend\n", "", 10},
      {"あい@うえお@\nend\n", "idle\nclick 1 1\n", 3},
      {"あ\nいう@\nend\n", "", 2},  // a piece is one display line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GameRun r = RunScript(
        Game("setwindow 10,10,20,4,20,20,2,4,0,0,0,#ffffff,0,0,639,479\n" + c.body), c.input);
    ASSERT_EQ(r.stopReason, "input ended");
    EXPECT_EQ(r.engine->input.pieceChars, c.chars);
  }
}

// An engine on the headless platform, for calling a wait directly.
struct DirectEngine {
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Engine> engine;
  GameDir dir;

  explicit DirectEngine(const std::string& input, long long maxMs = 20000) {
    PlatformOptions opt;
    opt.inputFile = dir.path() + "/input.txt";
    std::ofstream(opt.inputFile) << input;
    opt.maxMs = maxMs;
    platform = MakeHeadlessPlatform(opt);
    engine = std::make_unique<Engine>(*platform);
  }

  // The clock time the click wait took, and why the run stopped ("" when
  // the wait returned).
  std::pair<uint32_t, std::string> Wait() {
    const uint32_t start = platform->NowMs();
    try {
      ClickWait(*engine);
    } catch (const PlatformStop& stop) {
      return {platform->NowMs() - start, stop.reason};
    }
    return {platform->NowMs() - start, ""};
  }
};

TEST(ClickWait, SkipAndAutoModeEndItByThemselves) {
  struct Case {
    const char* name;
    bool skip, autoMode;
    int autoMs, chars;
    uint32_t atLeast, below;
  } cases[] = {
      {"skip mode passes at once", true, false, 1000, 0, 0, 5},
      {"auto mode waits its time", false, true, 300, 0, 300, 310},
      {"per character: ten of 100 ms", false, true, -100, 10, 1000, 1010},
      {"per character: none", false, true, -100, 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectEngine d("");
    InputState& in = d.engine->input;
    in.skipMode = c.skip;
    in.autoMode = c.autoMode;
    in.autoModeMs = c.autoMs;
    in.pieceChars = c.chars;
    const auto [took, stop] = d.Wait();
    EXPECT_EQ(stop, "");
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.below);
  }
}

TEST(ClickWait, AClickInAutoModeOnlySwitchesItOff) {
  DirectEngine d("wait 100\nclick 1 1\n", 3000);
  InputState& in = d.engine->input;
  in.autoMode = true;
  in.autoModeMs = 100000;
  const auto [took, stop] = d.Wait();
  // The click ended auto mode but not the wait, which then waited on.
  EXPECT_FALSE(in.autoMode);
  EXPECT_EQ(stop, "time limit reached");
  EXPECT_GE(took, 2900u);
}

}  // namespace
}  // namespace vrt::test

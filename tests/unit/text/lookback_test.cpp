// The text log viewer run as small games through scripted input: opening it
// from the click wait, the pages it shows (shots checked at the cells the
// window's geometry gives), paging by wheel, keys and buttons, leaving it,
// and the click wait going on afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "graphics/decoders.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"
#include "support/platform_fixture.h"

namespace vrt::test {
namespace {

// Ten cells of 24 x 24 a line, five lines 28 pixels apart from (20, 20), no
// bold, no shadow, instant text; the window's colour white multiplies
// nothing, so the window shows the black screen under the text.
const std::string kWindow = "setwindow 20,20,10,5,24,24,0,4,0,0,0,#ffffff,0,0,639,479\n";
const std::string kDefine = "lookbackcolor #ff8020\n";
const Rgb kLookback{255, 128, 32}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// The centre of a cell of the window: full ink of a "■".
int CellX(int column) {
  return 20 + column * 24 + 12;
}
int CellY(int line) {
  return 20 + line * 28 + 12;
}

struct Shot {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Shot ReadShot(const GameDir& dir, const std::string& name) {
  Shot s;
  EXPECT_TRUE(ReadPng(dir.path() + "/" + name, s.width, s.height, s.pixels)) << name;
  if (s.pixels.empty()) s.pixels.assign(640 * 480, Rgb{1, 2, 3});
  if (s.width == 0) s.width = 640;
  return s;
}

// The page the viewer shows in a state dump: 0 when it is closed.
int ShownPage(const std::string& dump) {
  const size_t at = dump.find("\nlog ");
  if (at == std::string::npos) return 0;
  const size_t last = dump.find_last_of(' ', dump.find('\n', at + 1));
  return std::stoi(dump.substr(last + 1));
}

// The clicks that take the script through its page waits.
std::string PageClicks(int pages) {
  std::string s;
  for (int i = 0; i < pages; ++i) s += "idle\nclick 1 1\n";
  return s;
}

TEST(Lookback, ShowsLoggedPagesInTheLookbackColourAndGivesThePageBack) {
  GameDir dir;
  dir.Write("0.txt", Sj(Game(kWindow + "■\\\n　■\\\n■@\nmov %1,1\nend\n", kDefine)));
  GameRun r = RunGame(dir, PageClicks(2) +
                               "idle\nwheel up\nidle\nshot newest.png\nstate newest.txt\n"
                               "wheel up\nidle\nshot older.png\nstate older.txt\n"
                               "key Escape\nidle\nshot closed.png\nstate closed.txt\n"
                               "click 1 1\n");
  ASSERT_EQ(r.Error(), "no error");
  // The newest page "　■": its second cell in the lookback colour, the live
  // page's "■" in the first cell gone.
  const Shot newest = ReadShot(dir, "newest.png");
  EXPECT_EQ(newest.At(CellX(1), CellY(0)), kLookback);
  EXPECT_EQ(newest.At(CellX(0), CellY(0)), kBlack);
  EXPECT_EQ(ShownPage(dir.Read("newest.txt")), 1) << dir.Read("newest.txt");
  const Shot older = ReadShot(dir, "older.png");
  EXPECT_EQ(older.At(CellX(0), CellY(0)), kLookback);
  EXPECT_EQ(older.At(CellX(1), CellY(0)), kBlack);
  EXPECT_EQ(ShownPage(dir.Read("older.txt")), 2);
  // Closed: the page of the click wait is back in the text colour, and the
  // wait went on until the next click.
  const Shot closed = ReadShot(dir, "closed.png");
  EXPECT_EQ(closed.At(CellX(0), CellY(0)), kWhite);
  EXPECT_EQ(closed.At(CellX(1), CellY(0)), kBlack);
  EXPECT_EQ(ShownPage(dir.Read("closed.txt")), 0);
  EXPECT_EQ(dir.Read("closed.txt").find("%1 "), std::string::npos);
  EXPECT_EQ(r.Num(1), 1);
}

TEST(Lookback, LaysOutPagesAsDisplayText) {
  // The older page: a line feed starts a line; the full line before '@'
  // wrapped by itself in the viewer, and the line feed logged after the
  // wait starts no second line. The newer page: the indent's space logged
  // after a wrap keeps its cell.
  GameDir dir;
  dir.Write("0.txt",
            Sj(Game(kWindow + "■\n■■■■■■■■■■@\n■\\\nindent 1\n■■■■■■■■■■■\\\n■@\nend\n", kDefine)));
  GameRun r = RunGame(dir, PageClicks(3) +
                               "idle\nwheel up\nidle\nshot wrap.png\n"
                               "wheel up\nidle\nshot lines.png\nkey Escape\n");
  ASSERT_EQ(r.Error(), "no error");
  const Shot wrap = ReadShot(dir, "wrap.png");
  for (int c = 0; c < 10; ++c) EXPECT_EQ(wrap.At(CellX(c), CellY(0)), kLookback) << c;
  EXPECT_EQ(wrap.At(CellX(0), CellY(1)), kBlack);  // the indent's cell
  EXPECT_EQ(wrap.At(CellX(1), CellY(1)), kLookback);
  EXPECT_EQ(wrap.At(CellX(2), CellY(1)), kBlack);
  const Shot lines = ReadShot(dir, "lines.png");
  EXPECT_EQ(lines.At(CellX(0), CellY(0)), kLookback);
  EXPECT_EQ(lines.At(CellX(1), CellY(0)), kBlack);
  for (int c = 0; c < 10; ++c) EXPECT_EQ(lines.At(CellX(c), CellY(1)), kLookback) << c;
  EXPECT_EQ(lines.At(CellX(0), CellY(2)), kLookback);  // no empty line after the wrap
  EXPECT_EQ(lines.At(CellX(0), CellY(3)), kBlack);
}

TEST(Lookback, APageLooksAsItDidWhenTheColoursAgree) {
  // Ruby, kinsoku wraps, a one-byte pair and a line feed: shown live in the
  // text colour and again in the viewer in the same colour, the window's
  // pixels are the same.
  GameDir dir;
  dir.Write("0.txt", Sj(Game("textcolor #ff8020\n(漢字/かんじ)の読み方を確かめる。長い行は自動的に"
                             "折り返されて、次の行へ続きます。ab\n「二行目」\\\n■@\nend\n",
                             kDefine + "rubyon\n")));
  GameRun r = RunGame(dir, "idle\nshot live.png\nclick 1 1\nidle\nwheel up\nidle\nshot log.png\n");
  ASSERT_EQ(r.Error(), "no error");
  const Shot live = ReadShot(dir, "live.png"), log = ReadShot(dir, "log.png");
  int ink = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(live.At(x, y), log.At(x, y)) << x << "," << y;
      ink += live.At(x, y) != kBlack;
    }
  EXPECT_GT(ink, 1000);  // the page was drawn at all
}

TEST(Lookback, PagesByWheelAndKeysAndLeaves) {
  struct Case {
    const char* name;
    std::string steps;  // after the viewer opened on the newest page
    int shown;          // the page shown afterwards, 0 closed
  };
  const Case cases[] = {
      {"Up turns to older pages and stops at the oldest",
       "key Up\nidle\nkey Up\nidle\nkey Up\nidle\nkey Up\nidle\nkey Up\nidle\n", 4},
      {"PageUp and PageDown", "key PageUp\nidle\nkey PageUp\nidle\nkey PageDown\nidle\n", 2},
      {"Down turns to newer pages", "key Up\nidle\nkey Up\nidle\nkey Down\nidle\n", 2},
      {"the wheel turns both ways", "wheel up\nidle\nwheel up\nidle\nwheel down\nidle\n", 2},
      {"at the newest page wheel down does nothing", "wheel down\nidle\n", 1},
      {"at the newest page Down does nothing", "key Down\nidle\nkey PageDown\nidle\n", 1},
      {"a held Up turns a page when pressed and every 125 ms", "keydown Up\nwait 130\n", 3},
      {"a left click outside the buttons leaves", "click 300 300\nidle\n", 0},
      {"a right click leaves", "rclick 300 300\nidle\n", 0},
      {"Esc leaves", "key Escape\nidle\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    dir.Write("0.txt", Sj(Game(kWindow + "一\\\n二\\\n三\\\n四\\\n■@\nmov %1,1\nend\n", kDefine)));
    GameRun r = RunGame(dir, PageClicks(4) + "idle\nwheel up\nidle\n" + c.steps +
                                 "state s.txt\nkeyup Up\nclick 1 1\n");
    ASSERT_EQ(r.Error(), "no error");
    const std::string dump = dir.Read("s.txt");
    EXPECT_EQ(ShownPage(dump), c.shown) << dump;
    // Leaving the viewer does not end the click wait.
    EXPECT_EQ(dump.find("%1 "), std::string::npos);
  }
}

TEST(Lookback, AnEmptyLogOpensNothingAndTheWaitGoesOn) {
  GameDir dir;
  dir.Write("0.txt", Sj(Game(kWindow + "■@\nmov %1,1\nend\n", kDefine)));
  GameRun r = RunGame(dir, "idle\nwheel up\nidle\nshot s.png\nstate s.txt\nclick 1 1\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(ShownPage(dir.Read("s.txt")), 0);
  EXPECT_EQ(ReadShot(dir, "s.png").At(CellX(0), CellY(0)), kWhite);
  EXPECT_EQ(dir.Read("s.txt").find("%1 "), std::string::npos);
  EXPECT_EQ(r.Num(1), 1);
}

TEST(Lookback, WheelDownInTheClickWaitOpensNothing) {
  GameDir dir;
  dir.Write("0.txt", Sj(Game(kWindow + "一\\\n■@\nend\n", kDefine)));
  GameRun r = RunGame(dir, PageClicks(1) + "idle\nwheel down\nidle\nstate s.txt\nclick 1 1\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(ShownPage(dir.Read("s.txt")), 0);
}

// A text choice opens the viewer on a wheel turned up as the click wait
// does; leaving it gives the list back, which then takes its click.
TEST(Lookback, AWheelTurnedUpDuringAChoiceOpensTheViewer) {
  GameDir dir;
  dir.Write("0.txt", Sj(Game(kWindow + "一\\\nselnum %1,\"■■\",\"■■\"\nend\n", kDefine)));
  // The second choice is on line 1 of the page.
  const std::string pick = "click " + std::to_string(CellX(0)) + " " + std::to_string(CellY(1));
  GameRun r = RunGame(dir, PageClicks(1) + "idle\nwheel up\nidle\nstate open.txt\n" +
                               "key Escape\nidle\nstate closed.txt\n" + pick + "\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(ShownPage(dir.Read("open.txt")), 1);
  EXPECT_EQ(ShownPage(dir.Read("closed.txt")), 0);
  EXPECT_EQ(r.Num(1), 1);
}

TEST(Lookback, RlookbackOpensTheViewerOnARightClick) {
  GameDir dir;
  dir.Write("0.txt", Sj(Game(kWindow + "一\\\n■@\nmov %1,1\nend\n", kDefine + "rlookback\n")));
  GameRun r = RunGame(dir, PageClicks(1) +
                               "idle\nrclick 1 1\nidle\nstate open.txt\nrclick 1 1\n"
                               "idle\nstate closed.txt\nclick 1 1\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(ShownPage(dir.Read("open.txt")), 1);
  EXPECT_EQ(ShownPage(dir.Read("closed.txt")), 0);
  EXPECT_EQ(r.Num(1), 1);
}

std::string SolidBmp(int w, int h, Rgb c) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, 24));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.Row(y) + 3 * x;
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  const std::vector<uint8_t> bytes = EncodeBmp(s);
  return {bytes.begin(), bytes.end()};
}

// The four pictures 16 x 16: upper hovered red, upper green, lower hovered
// blue, lower grey; at the window's right edge (639 - 16 = 623), the upper
// at its top, the lower at 479 - 16 = 463.
TEST(Lookback, ImageButtonsShowWhereTheyLeadAndTurnPagesWhenClicked) {
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, grey{128, 128, 128};
  GameDir dir;
  dir.Write("uh.bmp", SolidBmp(16, 16, red));
  dir.Write("un.bmp", SolidBmp(16, 16, green));
  dir.Write("lh.bmp", SolidBmp(16, 16, blue));
  dir.Write("ln.bmp", SolidBmp(16, 16, grey));
  dir.Write(
      "0.txt",
      Sj(Game(
          kWindow + "一\\\n二\\\n三\\\n■@\nend\n",
          kDefine + "lookbackbutton \":c;uh.bmp\",\":c;un.bmp\",\":c;lh.bmp\",\":c;ln.bmp\"\n")));
  GameRun r = RunGame(dir, PageClicks(3) +
                               "idle\nwheel up\nidle\nshot newest.png\n"
                               "key Up\nidle\nshot middle.png\n"
                               "move 630 8\nidle\nshot hover.png\n"
                               "click 630 8\nidle\nshot oldest.png\nstate oldest.txt\n"
                               "move 630 470\nidle\nshot lower.png\n"
                               "click 630 470\nidle\nstate back.txt\n"
                               "click 300 300\nidle\nshot closed.png\nstate closed.txt\n");
  ASSERT_EQ(r.Error(), "no error");
  const int ux = 630, uy = 8, lx = 630, ly = 470;
  const Shot newest = ReadShot(dir, "newest.png");
  EXPECT_EQ(newest.At(ux, uy), green);
  EXPECT_EQ(newest.At(lx, ly), kBlack);   // no newer page
  EXPECT_EQ(newest.At(622, uy), kBlack);  // left of the button
  const Shot middle = ReadShot(dir, "middle.png");
  EXPECT_EQ(middle.At(ux, uy), green);
  EXPECT_EQ(middle.At(lx, ly), grey);
  EXPECT_EQ(ReadShot(dir, "hover.png").At(ux, uy), red);
  const Shot oldest = ReadShot(dir, "oldest.png");
  EXPECT_EQ(oldest.At(ux, uy), kBlack);  // no older page
  EXPECT_EQ(oldest.At(lx, ly), grey);
  EXPECT_EQ(ShownPage(dir.Read("oldest.txt")), 3);
  EXPECT_EQ(ReadShot(dir, "lower.png").At(lx, ly), blue);
  EXPECT_EQ(ShownPage(dir.Read("back.txt")), 2);
  const Shot closed = ReadShot(dir, "closed.png");
  EXPECT_EQ(closed.At(ux, uy), kBlack);
  EXPECT_EQ(closed.At(lx, ly), kBlack);
  EXPECT_EQ(closed.At(CellX(0), CellY(0)), kWhite);
  EXPECT_EQ(ShownPage(dir.Read("closed.txt")), 0);
}

// "visible cell" of the sprite's line in a dump.
std::string SpriteState(const std::string& dump, int n) {
  const std::string key = "sprite " + std::to_string(n) + " \":c/2;s.bmp\" 600 ";
  const size_t at = dump.find(key);
  if (at == std::string::npos) return "none";
  const size_t from = dump.find(' ', at + key.size()) + 1;  // after y
  return dump.substr(from, 3);
}

TEST(Lookback, SpriteButtonsAreShownHoveredAndHidden) {
  GameDir dir;
  dir.Write("s.bmp", SolidBmp(32, 16, Rgb{10, 20, 30}));
  dir.Write("0.txt",
            Sj(Game(kWindow + "lsp 10,\":c/2;s.bmp\",600,100\nlsp 11,\":c/2;s.bmp\",600,300\n"
                              "vsp 10,0\nvsp 11,0\n一\\\n二\\\n■@\nend\n",
                    kDefine + "lookbacksp 10,11\n")));
  GameRun r = RunGame(dir, PageClicks(2) +
                               "idle\nwheel up\nidle\nstate open.txt\n"
                               "move 605 105\nidle\nstate hover.txt\n"
                               "click 605 105\nidle\nstate oldest.txt\n"
                               "move 605 305\nidle\nstate lower.txt\n"
                               "key Escape\nidle\nstate closed.txt\n");
  ASSERT_EQ(r.Error(), "no error");
  const std::string open = dir.Read("open.txt");
  EXPECT_EQ(SpriteState(open, 10), "1 0");
  EXPECT_EQ(SpriteState(open, 11).substr(0, 1), "0");
  EXPECT_EQ(SpriteState(dir.Read("hover.txt"), 10), "1 1");
  const std::string oldest = dir.Read("oldest.txt");
  EXPECT_EQ(ShownPage(oldest), 2);
  EXPECT_EQ(SpriteState(oldest, 10).substr(0, 1), "0");
  EXPECT_EQ(SpriteState(oldest, 11), "1 0");
  EXPECT_EQ(SpriteState(dir.Read("lower.txt"), 11), "1 1");
  const std::string closed = dir.Read("closed.txt");
  EXPECT_EQ(ShownPage(closed), 0);
  EXPECT_EQ(SpriteState(closed, 10).substr(0, 1), "0");
  EXPECT_EQ(SpriteState(closed, 11).substr(0, 1), "0");
}

}  // namespace
}  // namespace vrt::test

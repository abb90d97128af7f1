// The button table and its waits as small games on the headless platform:
// what a wait returns for clicks, keys behind their switches, time-outs and
// the mouse; what the window shows while a button is hovered; blt; the
// custom choices; and the table's limit and the commands' errors.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "graphics/decoders.h"
#include "platform/encoding.h"
#include "support/forwarding_platform.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

struct Bgr {
  uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

constexpr Bgr kRed{0, 0, 200}, kBlue{200, 0, 0}, kGreen{0, 200, 0}, kYellow{0, 200, 200};
constexpr Bgr kBlack{0, 0, 0};

// A picture of `width` x `height` whose pixel colours `colour(x, y)` gives.
template <typename F>
std::string Bmp(int width, int height, F colour) {
  Surface s;
  CreateSurface(s, width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Bgr c = colour(x, y);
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

// How many pixels of the window's rectangle (inclusive) show the colour.
int CountShown(const Engine& e, int x1, int y1, int x2, int y2, Bgr colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += Shown(e, x, y) == colour ? 1 : 0;
  return n;
}

// The button image: 40 x 20, red left of x = 20, blue from there, with a
// green pixel at (25, 5). The sprite: two 10 x 10 cells, green and yellow,
// whose top-left pixel of each cell is black (transparent with ":l").
GameRun Play(const std::string& body, const std::string& input, const std::string& define = "",
             const PlatformWrap& wrap = {}) {
  GameDir dir;
  dir.Write("b.bmp", Bmp(40, 20, [](int x, int y) {
              if (x == 25 && y == 5) return kGreen;
              return x < 20 ? kRed : kBlue;
            }));
  dir.Write("s.bmp", Bmp(20, 10, [](int x, int y) {
              if (y == 0 && x % 10 == 0) return kBlack;
              return x < 10 ? kGreen : kYellow;
            }));
  dir.Write("0.txt", Utf8ToSjis(Game(body, define)));
  return RunGame(dir, input, 600000, wrap);
}

// Two image buttons: 1 at (100, 100) 20 x 20 showing the image's red half,
// 2 at (200, 100) showing the blue half; then btnwait %1.
const std::string kTwoButtons =
    "btndef \"b.bmp\"\nbtn 1,100,100,20,20,0,0\nbtn 2,200,100,20,20,20,0\n";

struct ReturnCase {
  const char* name;
  std::string body;  // between the table and the wait
  std::string input;
  std::string define;
  int32_t result;
};

TEST(ButtonWait, ReturnsTheClickedButtonOrWhatEndedIt) {
  const ReturnCase cases[] = {
      {"a click on a button", "", "idle\nclick 105 105\n", "", 1},
      {"a click on the other", "", "idle\nclick 219 119\n", "", 2},
      {"the edges are inclusive", "", "idle\nclick 200 100\n", "", 2},
      {"a click beside every button", "", "idle\nclick 120 120\n", "", 0},
      {"a right click", "", "idle\nrclick 105 105\n", "", -1},
      {"no input till the time-out", "btntime 3000\n", "", "", -2},
      {"btntimer is btntime", "btntimer 3000\n", "", "", -2},
      {"the time-out with usewheel", "btntime 3000\n", "", "usewheel\n", -5},
      {"wheel up with usewheel", "", "idle\nwheel up\n", "usewheel\n", -2},
      {"wheel down with usewheel", "", "idle\nwheel down\n", "usewheel\n", -3},
      {"a wheel without usewheel is nothing", "", "idle\nwheel up\nclick 105 105\n", "", 1},
      {"maskbtn makes low numbers inert", "maskbtn 1\n", "idle\nclick 105 105\n", "", 0},
      {"maskbtn leaves higher ones", "maskbtn 1\n", "idle\nclick 205 105\n", "", 2},
      {"the later of two overlapping wins", "btn 7,95,95,20,20,0,0\n", "idle\nclick 105 105\n", "",
       7},
      {"delbtn moves the button away", "delbtn 1\n", "idle\nclick 105 105\n", "", 0},
      {"btncancel drops the last", "btncancel 1\n", "idle\nclick 205 105\n", "", 0},
      {"btnarea: above a negative limit", "btnarea -300\n", "idle\nmove 10 350\n", "", -4},
      {"btnarea: below it nothing", "btnarea -300\n", "idle\nmove 10 250\nclick 105 105\n", "", 1},
      {"btnarea: a positive limit", "btnarea 50\n", "idle\nmove 10 40\n", "", -4},
      {"getmouseover returns on hover", "getmouseover 2,3\n", "idle\nmove 205 105\n", "", 2},
      {"getmouseover outside its range", "getmouseover 2,3\n", "idle\nmove 105 105\nrclick\n", "",
       -1},
      {"btndown: pressing is clicking", "btndown 1\n", "idle\ndown 105 105\n", "", 1},
      {"btn0down: pressing over nothing", "btn0down\n", "idle\ndown 10 10\n", "", 0},
      {"btn0down: pressing a button waits for its release", "btn0down\n",
       "idle\ndown 105 105\nup 105 105\n", "", 1},
      {"getskipoff: skip mode began", "getskipoff\n", "idle\nkey n\n", "", -60},
      {"Down moves the pointer to the first button", "", "idle\nkey Down\nkey Return\n", "", 1},
      {"Up wraps to the last", "", "idle\nkey Up\nkey Return\n", "", 2},
      {"Up passes over buttons at x 0", "btn 3,0,50,5,5,0,0\n", "idle\nkey Up\nkey Return\n", "",
       2},
  };
  for (const ReturnCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun r = Play(kTwoButtons + c.body + "btnwait %1\ngetbtntimer %2\nend\n", c.input, c.define);
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(r.stopReason, "");
    EXPECT_EQ(r.Num(1), c.result);
  }
}

TEST(ButtonWait, KeysReturnOnlyBehindTheirSwitches) {
  struct KeyCase {
    const char* key;
    std::string enable;  // run before the wait; "" for the definition-section ones
    std::string define;
    int32_t result;
  };
  const KeyCase cases[] = {
      {"PageUp", "getpage\n", "", -12},   {"PageUp", "getpageup\n", "", -12},
      {"PageDown", "getpage\n", "", -13}, {"Insert", "getinsert\n", "", -50},
      {"z", "getzxc\n", "", -51},         {"x", "getzxc\n", "", -52},
      {"c", "getzxc\n", "", -53},         {"Return", "getenter\n", "", -19},
      {"Tab", "gettab\n", "", -20},       {"F1", "getfunction\n", "", -21},
      {"F12", "getfunction\n", "", -32},  {"Up", "getcursor\n", "", -40},
      {"Right", "getcursor\n", "", -41},  {"Down", "getcursor\n", "", -42},
      {"Left", "getcursor\n", "", -43},   {"Escape", "", "useescspc\n", -10},
      {"Space", "", "useescspc\n", -11},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " after " + c.enable + c.define);
    const std::string input = "idle\nkey " + std::string(c.key) + "\nrclick 1 1\n";
    GameRun on = Play(kTwoButtons + c.enable + "btnwait %1\nend\n", input, c.define);
    ASSERT_EQ(on.Error(), "no error");
    EXPECT_EQ(on.Num(1), c.result);
    // Without the switch the key is no answer (Return is a click on
    // nothing there, which gives 0; the right click ends the others).
    GameRun off = Play(kTwoButtons + "btnwait %1\nend\n", input);
    ASSERT_EQ(off.Error(), "no error");
    const std::string key = c.key;
    EXPECT_EQ(off.Num(1), key == "Return" ? 0 : -1);
  }
}

TEST(ButtonWait, SpaceClicksWithSpclclkAndEscMovesThePointerWithEscoutcursor) {
  // spclclk: Space is a click on the hovered button, not -11.
  GameRun space = Play(kTwoButtons + "spclclk\nbtnwait %1\nend\n",
                       "idle\nmove 205 105\nkey Space\n", "useescspc\n");
  EXPECT_EQ(space.Num(1), 2);
  // Without it and without useescspc Space clicks nothing (0) even over a button.
  GameRun plain =
      Play(kTwoButtons + "btnwait %1\nend\n", "idle\nmove 205 105\nkey Space\nrclick\n");
  EXPECT_EQ(plain.Num(1), -1);
  // escoutcursor: Esc over a button moves the pointer out to (10, 10) and
  // the wait goes on; Esc over nothing is -10.
  GameRun esc = Play(kTwoButtons + "escoutcursor 10,10\nbtnwait %1\ngetmousepos %2,%3\nend\n",
                     "idle\nmove 205 105\nkey Escape\nkey Escape\n", "useescspc\n");
  ASSERT_EQ(esc.Error(), "no error");
  EXPECT_EQ(esc.Num(1), -10);
  EXPECT_EQ(esc.Num(2), 10);
  EXPECT_EQ(esc.Num(3), 10);
}

// Keeps what the engine puts on the clipboard.
class ClipboardPlatform : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  void SetClipboardText(const std::string& utf8) override { copied.push_back(utf8); }
  std::vector<std::string> copied;
};

TEST(ButtonWait, ShiftCCopiesThePageBeingWrittenAndTheWaitGoesOn) {
  // Even with getzxc, Shift+C is no answer: the wait ends with the right click.
  GameRun r = Play("あいう\nえお\n" + kTwoButtons + "getzxc\nbtnwait %1\nend\n",
                   "idle\nkeydown Shift\nkey c\nwait 100\nkeyup Shift\nrclick 1 1\n", "",
                   [](std::unique_ptr<Platform> inner) -> std::unique_ptr<Platform> {
                     return std::make_unique<ClipboardPlatform>(std::move(inner));
                   });
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(1), -1);
  const auto& copied = dynamic_cast<ClipboardPlatform&>(*r.platform).copied;
  EXPECT_EQ(copied, std::vector<std::string>{"あいう\nえお\n\n"});
}

TEST(ButtonWait, APositiveResultEmptiesTheTableOnlyForBtnwait) {
  GameRun once = Play(kTwoButtons + "btnwait %1\nbtnwait %2\nend\n",
                      "idle\nclick 105 105\nidle\nclick 105 105\n");
  EXPECT_EQ(once.Num(1), 1);
  EXPECT_EQ(once.Num(2), 0);
  GameRun twice = Play(kTwoButtons + "btnwait2 %1\nbtnwait2 %2\nend\n",
                       "idle\nclick 105 105\nidle\nclick 205 105\n");
  EXPECT_EQ(twice.Num(1), 1);
  EXPECT_EQ(twice.Num(2), 2);
  // A negative result keeps the table.
  GameRun kept = Play(kTwoButtons + "btnwait %1\nbtnwait %2\nend\n",
                      "idle\nrclick 105 105\nidle\nclick 205 105\n");
  EXPECT_EQ(kept.Num(1), -1);
  EXPECT_EQ(kept.Num(2), 2);
}

TEST(ButtonWait, TheTimeOutAndTheClickRecordHowLongTheWaitTook) {
  GameRun timeout = Play(kTwoButtons + "btntime 3000\nbtnwait %1\ngetbtntimer %2\nend\n", "");
  EXPECT_EQ(timeout.Num(1), -2);
  EXPECT_EQ(timeout.Num(2), 3000);
  GameRun click =
      Play(kTwoButtons + "btnwait %1\ngetbtntimer %2\nend\n", "idle\nwait 700\nclick 105 105\n");
  EXPECT_EQ(click.Num(1), 1);
  EXPECT_GE(click.Num(2), 700);
  EXPECT_LT(click.Num(2), 800);
}

TEST(ButtonWait, TextModeEndsAtOnceWhileSkippingAndNormalModeTurnsSkipOff) {
  // textbtnwait in skip mode returns 0 without waiting.
  GameRun text = Play(
      "btndef \"\"\nbtn 1,0,0,10,10,0,0\nresettimer\ntextbtnwait %1\ngettimer %2\n"
      "isskip %3\nend\n",
      "keydown Ctrl\n");
  ASSERT_EQ(text.Error(), "no error");
  EXPECT_EQ(text.Num(1), 0);
  EXPECT_LT(text.Num(2), 50);
  // autoclick ends a text-mode wait on time; a normal one ends by its
  // time-out instead.
  GameRun autoText =
      Play("btndef \"\"\nautoclick 300\nresettimer\ntextbtnwait %1\ngettimer %2\nend\n", "");
  EXPECT_EQ(autoText.Num(1), 0);
  EXPECT_GE(autoText.Num(2), 300);
  EXPECT_LT(autoText.Num(2), 320);
  GameRun autoNormal = Play(kTwoButtons + "autoclick 300\nbtntime 500\nbtnwait %1\nend\n", "");
  EXPECT_EQ(autoNormal.Num(1), -2);
  // btnwait does not end for the skip key: its time-out does.
  GameRun normal = Play(kTwoButtons + "btntime 500\nbtnwait %1\nend\n", "keydown Ctrl\n");
  EXPECT_EQ(normal.Num(1), -2);
}

TEST(ButtonWait, HoveringAnImageButtonShowsItsPartOfTheButtonImage) {
  // bg white; button 2 hovered shows the image's blue half at (200, 100),
  // with its green pixel at image (25, 5) -> screen (205, 105).
  const std::string body = "bg white,1\n" + kTwoButtons + "btnwait %1\nend\n";
  // A right click at the pointer ends the wait, which leaves button 2 on.
  GameRun on = Play(body, "idle\nmove 210 110\nrclick\n");
  ASSERT_EQ(on.Error(), "no error");
  EXPECT_EQ(on.Num(1), -1);
  EXPECT_EQ(Shown(*on.engine, 210, 110), kBlue);
  EXPECT_EQ(Shown(*on.engine, 200, 100), kBlue);
  EXPECT_EQ(Shown(*on.engine, 219, 119), kBlue);
  EXPECT_EQ(Shown(*on.engine, 205, 105), kGreen);
  EXPECT_EQ(Shown(*on.engine, 220, 110), (Bgr{255, 255, 255}));
  EXPECT_EQ(Shown(*on.engine, 105, 105), (Bgr{255, 255, 255}));
  // Moving to button 1 restores button 2 and shows red at button 1.
  GameRun moved = Play(body, "idle\nmove 210 110\nmove 110 110\nrclick\n");
  EXPECT_EQ(Shown(*moved.engine, 210, 110), (Bgr{255, 255, 255}));
  EXPECT_EQ(Shown(*moved.engine, 110, 110), kRed);
}

TEST(ButtonWait, HoveringASpriteButtonShowsCellOne) {
  const std::string body =
      "bg white,1\nlsp 5,\":c/2;s.bmp\",50,60\nbtndef \"\"\nspbtn 5,9\nbtnwait %1\nend\n";
  GameRun off = Play(body, "idle\nmove 10 10\nrclick\n");
  EXPECT_EQ(Shown(*off.engine, 55, 65), kGreen);
  GameRun on = Play(body, "idle\nmove 55 65\nrclick\n");
  EXPECT_EQ(Shown(*on.engine, 55, 65), kYellow);
  GameRun click = Play(body, "idle\nclick 59 69\n");
  EXPECT_EQ(click.Num(1), 9);
}

TEST(ButtonWait, TransbtnLetsClicksThroughTransparentSpritePixels) {
  // The ":l" sprite's key is its top-left pixel (black): (50, 60) is clear.
  const std::string table = "lsp 5,\":l/2;s.bmp\",50,60\nbtndef \"\"\nspbtn 5,9\n";
  GameRun opaque = Play(table + "btnwait %1\nend\n", "idle\nclick 50 60\n");
  EXPECT_EQ(opaque.Num(1), 9);
  GameRun through = Play(table + "transbtn\nbtnwait %1\nend\n", "idle\nclick 50 60\n");
  EXPECT_EQ(through.Num(1), 0);
  GameRun solid = Play(table + "transbtn\nbtnwait %1\nend\n", "idle\nclick 51 60\n");
  EXPECT_EQ(solid.Num(1), 9);
}

TEST(ButtonWait, ExtendedButtonsRunTheirHoverActionAndTheDefault) {
  // Hovering sprite 5's button shows sprite 6 (P6); leaving runs the
  // default action, which hides it again (C6).
  const std::string body =
      "lsp 5,\":c/2;s.bmp\",50,60\nlsph 6,\":c/2;s.bmp\",300,300\nbtndef \"\"\n"
      "exbtn_d \"C6\"\nexbtn 5,3,\"P6,1\"\nbtnwait2 %1\nbtnwait2 %2\nend\n";
  GameRun on = Play(body, "idle\nmove 55 65\nrclick\nidle\n");
  const Engine& e = *on.engine;
  EXPECT_EQ(on.Num(1), -1);
  // In the second wait the pointer is still over the button.
  EXPECT_EQ(e.graphics.sprites[6].visible, 1);
  EXPECT_EQ(e.graphics.sprites[6].image.cell, 1);  // P6,1 (two cells)
  GameRun away = Play(body, "idle\nmove 55 65\nmove 5 5\nrclick\nidle\n");
  EXPECT_EQ(away.engine->graphics.sprites[6].visible, 0);
  // A wrong action string is the error box with the string.
  GameRun bad = Play("lsp 5,\"s.bmp\",0,0\nbtndef \"\"\nexbtn 5,3,\"Q1\"\nbtnwait %1\nend\n",
                     "idle\nmove 5 5\n");
  EXPECT_NE(bad.Error().find("拡張ボタン指定が間違っています：Q1"), std::string::npos);
}

TEST(ButtonWait, TextButtonsWinOverTableButtons) {
  // A window of 20-pixel cells at (10, 10) with steps 22 x 24: "<あい>"
  // covers x 10..53 on the first line.
  const std::string body =
      "setwindow 10,10,5,4,20,20,2,4,0,0,0,#ffffff,0,0,639,479\n"
      "btndef \"\"\nbtn 8,0,0,100,100,0,0\n<あい>\n";
  GameRun text = Play(body + "textbtnwait %1\ngettextbtnstr $1,1\nend\n", "idle\nclick 30 15\n");
  ASSERT_EQ(text.Error(), "no error");
  EXPECT_EQ(text.Num(1), 1);
  EXPECT_EQ(text.Str(1), "あい");
  GameRun beside = Play(body + "textbtnwait %1\nend\n", "idle\nclick 70 15\n");
  EXPECT_EQ(beside.Num(1), 8);
  GameRun off = Play(body + "textbtnoff\ntextbtnwait %1\nend\n", "idle\nclick 30 15\n");
  EXPECT_EQ(off.Num(1), 8);
  GameRun masked = Play(body + "maskbtn 1\ntextbtnwait %1\nend\n", "idle\nclick 30 15\n");
  EXPECT_EQ(masked.Num(1), 8);
  GameRun forgotten = Play(body + "tbtnwait %2\ntextbtnwait %1\nend\n", "idle\nclick 30 15\n");
  EXPECT_EQ(forgotten.Num(1), 8);
}

TEST(ButtonWait, HoveredTextButtonsTakeTheHoverColour) {
  // linkcolor's defaults: #ffff00, hovered #88ffff; the button's cells are
  // x 10..53, y 10..33.
  const std::string body =
      "setwindow 10,10,5,4,20,20,2,4,0,0,0,#000000,0,0,639,479\n"
      "btndef \"\"\n<あい>\ntextbtnwait %1\nerasetextbtn\nclick\nend\n";
  constexpr Bgr kLink{0x00, 0xFF, 0xFF}, kHover{0xFF, 0xFF, 0x88};
  GameRun off = Play(body, "idle\nmove 100 100\nrclick\n");
  EXPECT_GT(CountShown(*off.engine, 10, 10, 53, 33, kLink), 0);
  EXPECT_EQ(CountShown(*off.engine, 10, 10, 53, 33, kHover), 0);
  GameRun on = Play(body, "idle\nmove 30 15\nrclick\n");
  EXPECT_GT(CountShown(*on.engine, 10, 10, 53, 33, kHover), 0);
  EXPECT_EQ(CountShown(*on.engine, 10, 10, 53, 33, kLink), 0);
  // Chosen, it keeps the hover colour until erasetextbtn.
  GameRun erased = Play(body, "idle\nclick 30 15\nidle\n");
  EXPECT_EQ(erased.Num(1), 1);
  EXPECT_GT(CountShown(*erased.engine, 10, 10, 53, 33, kLink), 0);
  EXPECT_EQ(CountShown(*erased.engine, 10, 10, 53, 33, kHover), 0);
}

TEST(Buttons, BltStretchesTheButtonImageOntoTheWindowOnly) {
  // The image's 40 x 20 onto 80 x 20 at (10, 10): every image column twice.
  GameRun r =
      Play("bg white,1\nbtndef \"b.bmp\"\nblt 10,10,80,20,0,0,40,20\nclick\n", "idle\nstate\n");
  const Engine& e = *r.engine;
  EXPECT_EQ(Shown(e, 10, 10), kRed);
  EXPECT_EQ(Shown(e, 49, 29), kRed);
  EXPECT_EQ(Shown(e, 50, 10), kBlue);
  EXPECT_EQ(Shown(e, 60, 15), kGreen);  // image (25, 5)
  EXPECT_EQ(Shown(e, 61, 15), kGreen);
  EXPECT_EQ(Shown(e, 62, 15), kBlue);
  EXPECT_EQ(Shown(e, 90, 10), (Bgr{255, 255, 255}));
  // The screen copy is untouched.
  const uint8_t* copy = e.graphics.screenCopy.surface.Row(10) + 3 * 10;
  EXPECT_EQ((Bgr{copy[0], copy[1], copy[2]}), (Bgr{255, 255, 255}));
  // Without sw, sh the rectangle is copied one to one.
  GameRun plain = Play("bg white,1\nbtndef \"b.bmp\"\nblt 0,0,40,20,0,0\nclick\n", "idle\n");
  EXPECT_EQ(Shown(*plain.engine, 19, 0), kRed);
  EXPECT_EQ(Shown(*plain.engine, 20, 0), kBlue);
}

TEST(CustomChoices, CselStoresTheChoicesAndCselgotoJumps) {
  const std::string body =
      "csel \"一\",*one,\"\",*skipped,\"三\",*three\n"
      "*customsel\ngetcselnum %1\ngetcselstr $1,0\ngetcselstr $2,1\n"
      "btndef \"\"\ncselbtn 0,1,100,100\ncselbtn 1,2,100,200\n"
      "*wait\nbtnwait2 %2\nif %2 == 0 goto *wait\ncselgoto %2-1\n"
      "*one\nmov %3,1\nend\n*skipped\nmov %3,2\nend\n*three\nmov %3,3\nend\n";
  // The second button is 2 bytes x stepX / 2 wide and one step high.
  GameRun r = Play(body, "idle\nclick 110 210\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(1), 2);
  EXPECT_EQ(r.Str(1), "一");
  EXPECT_EQ(r.Str(2), "三");
  EXPECT_EQ(r.Num(2), 2);
  EXPECT_EQ(r.Num(3), 3);
  // The button is as wide as its text: one cell of the default window.
  GameRun past = Play(body, "idle\nclick 127 210\nidle\nclick 100 100\n");
  EXPECT_EQ(past.Num(3), 1);
}

TEST(CustomChoices, ChoiceButtonsAreDrawnInTheChoiceColours) {
  // On black: the choice's text in #aaaaaa, hovered in #ffffff.
  const std::string body =
      "csel \"一二\",*a\n*customsel\nbtndef \"\"\ncselbtn 0,1,100,100\nbtnwait %1\n*a\nend\n";
  constexpr Bgr kOff{0xAA, 0xAA, 0xAA}, kOn{0xFF, 0xFF, 0xFF};
  // Two cells of the default window: 52 x 28 at (100, 100).
  GameRun off = Play(body, "idle\nmove 10 10\nrclick\n");
  ASSERT_EQ(off.Error(), "no error");
  EXPECT_GT(CountShown(*off.engine, 100, 100, 151, 127, kOff), 0);
  EXPECT_EQ(CountShown(*off.engine, 100, 100, 151, 127, kOn), 0);
  GameRun on = Play(body, "idle\nmove 110 110\nrclick\n");
  EXPECT_GT(CountShown(*on.engine, 100, 100, 151, 127, kOn), 0);
  EXPECT_EQ(CountShown(*on.engine, 100, 100, 151, 127, kOff), 0);
}

TEST(CustomChoices, NextcselLooksAtTheReturnPosition) {
  const std::string body =
      "gosub *sub\n; a comment\ncsel \"a\",*x\n*x\ngosub *sub\nmov %2,5\nend\n"
      "*sub\nnextcsel %1\nadd %3,%1\nreturn\n*customsel\ngoto *x\n";
  GameRun r = Play(body, "");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(3), 1);  // 1 for the first call, 0 for the second
  EXPECT_EQ(r.Num(2), 5);
}

TEST(Buttons, TheTableHoldsAt511Entries) {
  const std::string fill = "for %1=1 to %9\nbtn %1,0,0,1,1,0,0\nnext\n";
  GameRun full = Play("mov %9,511\nbtndef \"\"\n" + fill + "mov %8,1\nend\n", "");
  ASSERT_EQ(full.Error(), "no error");
  EXPECT_EQ(full.Num(8), 1);
  GameRun over = Play("mov %9,512\nbtndef \"\"\n" + fill + "mov %8,1\nend\n", "");
  EXPECT_NE(
      over.Error().find("ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？"),
      std::string::npos);
  EXPECT_EQ(over.Num(8), 0);
  // btndef empties it again.
  GameRun again =
      Play("mov %9,511\nbtndef \"\"\n" + fill + "btndef clear\n" + fill + "mov %8,1\nend\n", "");
  EXPECT_EQ(again.Error(), "no error");
}

TEST(Buttons, CommandsWithoutTheirVariableAreRefused) {
  struct ErrorCase {
    std::string body, message;
  };
  const ErrorCase cases[] = {
      {"btnwait $1", "btnwaitの第一引数は数字変数です。"},
      {"btnwait2 1", "btnwaitの第一引数は数字変数です。"},
      {"textbtnwait $1", "textbtnwaitの第一引数は数字変数です。"},
      {"selectbtnwait 3", "textbtnwaitの第一引数は数字変数です。"},
      {"tbtnwait $1", "tbtnwaitの第一引数は数字変数です。"},
      {"gettextbtnstr %1,1", "gettextbtnstrの第１引数は文字変数です。"},
      {"getcselnum $1", "getcselnumの第一引数は数字変数です。"},
      {"getcselstr %1,0", "getcselstrの第一引数は文字変数です。"},
      {"nextcsel $1", "nextcsel命令の第一パラメータは数字変数です。"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.body);
    GameRun r = Play(c.body + "\nend\n", "");
    EXPECT_NE(r.Error().find(c.message), std::string::npos) << r.Error();
  }
}

}  // namespace
}  // namespace vrt::test

// The effect and scene commands run as small games in-process: what they
// read, what they leave in the scene, and what reaches the screen copy.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "core/engine.h"
#include "graphics/decoders.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

using Bgr = std::array<int, 3>;

// Returns the three stored bytes of pixel (x, y) of a 24-bit surface in memory order, so each
// colour is compared as blue, green, red; for example, #102030 reads back as {0x30, 0x20, 0x10}.
Bgr At(const Surface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

// One colour, but for the top-left pixel: the colour a standing image's
// default mode makes transparent.
std::string SolidBmp(int w, int h, Bgr c) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, 24));
  // Only (0, 0) has x + y == 0, so that one pixel gets 77 in every byte and the rest get c. None
  // of the colours passed here is 77.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k)
        s.Row(y)[3 * x + k] = static_cast<uint8_t>(x + y == 0 ? 77 : c[k]);
  // The encoded BMP is returned as a string so it can be written into a GameDir the same way the
  // script text is.
  const auto bytes = EncodeBmp(s);
  return {bytes.begin(), bytes.end()};
}


// Writes the script as 0.txt next to any images already written into dir, then runs that
// directory, so the script can load those files by name.
GameRun RunIn(GameDir& dir, const std::string& body, const std::string& define = "") {
  dir.Write("0.txt", Game(body, define));
  return RunGame(dir);
}

TEST(EffectCommands, PrintShowsThePendingChangesOrKeepsThem) {
  // Effect 0 does not show the change: the screen copy keeps its starting black and the dirty
  // rectangle still holds the pending area.
  GameRun pending = RunScript(Game("bg white,0\nend\n"));
  ASSERT_EQ(pending.Error(), "no error");
  const GraphicsState& g = pending.engine->graphics;
  EXPECT_EQ(At(g.screenCopy.surface, 5, 5), (Bgr{0, 0, 0}));
  EXPECT_FALSE(g.dirty.Empty());

  // print 1 shows the pending change, so the copy turns white and nothing is left dirty.
  GameRun shown = RunScript(Game("bg white,0\nprint 1\nend\n"));
  ASSERT_EQ(shown.Error(), "no error");
  EXPECT_EQ(At(shown.engine->graphics.screenCopy.surface, 5, 5), (Bgr{255, 255, 255}));
  EXPECT_TRUE(shown.engine->graphics.dirty.Empty());
}

TEST(EffectCommands, DefinitionsAndSettings) {
  GameRun r = RunScript(Game("geteffectspeed %3\nend\n",
                             "effect 5,15,1000,\"m.bmp\"\neffect 6,1\neffect 7,10,300\n"
                             "windoweffect 18,200,\"w.bmp\"\neffectskip 3\neffectblank 20\n"
                             "effectcut\nseteffectspeed 1\n"));
  ASSERT_EQ(r.Error(), "no error");
  const EffectSettings& fx = r.engine->graphics.effects;
  // Joins type, duration and image with single spaces, so an entry with no image ends in a space,
  // as in "1 0 ".
  auto entry = [](const EffectEntry& x) {
    return std::to_string(x.type) + " " + std::to_string(x.duration) + " " + x.image;
  };
  EXPECT_EQ(entry(fx.table[5]), "15 1000 m.bmp");
  // effect 6,1 gives only a type: the duration stays 0 and the image stays empty.
  EXPECT_EQ(entry(fx.table[6]), "1 0 ");
  EXPECT_EQ(entry(fx.table[7]), "10 300 ");
  // Slot 8 is never defined, so it keeps type -1. Slots 0 and 1 already hold types 0 and 1 without
  // any effect command.
  EXPECT_EQ(entry(fx.table[8]), "-1 0 ");
  EXPECT_EQ(entry(fx.table[0]), "0 0 ");
  EXPECT_EQ(entry(fx.table[1]), "1 0 ");
  EXPECT_EQ(entry(fx.window), "18 200 w.bmp");
  EXPECT_TRUE(fx.skip);
  EXPECT_TRUE(fx.cut);
  EXPECT_EQ(fx.blank, 20);
  // geteffectspeed runs in the body, after the definition section has run seteffectspeed 1, so it
  // stores 1 in numeric variable 3.
  EXPECT_EQ(r.Num(3), 1);
}

TEST(EffectCommands, Errors) {
  struct Case {
    std::string body, define, error;
  } cases[] = {
      {"print 2\n", "", "エラー|未定義のエフェクトを使いました"},
      {"print 256\n", "", "エラー|未定義のエフェクトを使いました"},
      {"", "effect 1,10,500\n", "パラメータエラー|effect命令の第一パラメータは2～255です。"},
      {"", "effect 256,10,500\n", "パラメータエラー|effect命令の第一パラメータは2～255です。"},
      {"geteffectspeed $1\n", "", "構文エラー|geteffectspeedの第一引数は数字変数です。"},
      {"geteffectspeed %4096\n", "", "エラー|変数番号が範囲外をさしています。"},
      {"bg black,15,100\n", "", "エラー|エフェクトの三番目の画像指定がありません。"},
      {"print 40,100\n", "", "エラー|不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
  };
  // Each case is a separate game: "end" is appended to the body and define becomes the definition
  // section. The cases test print with effect numbers 2 and 256, effect with first parameters 1
  // and 256, geteffectspeed with a string variable and with variable 4096, bg with effect type 15
  // but no image, and print with a duration.
  for (const Case& c : cases) {
    // Several cases expect the same error text, so the trace names the script that failed.
    SCOPED_TRACE(c.body + c.define);
    EXPECT_EQ(RunScript(Game(c.body + "end\n", c.define)).Error(), c.error);
  }
}

// A bare name or #hex is kept in backgroundName as written, case included. A quoted colour word
// becomes uppercase #RRGGBB, while a quoted #hex keeps its own case. The pixel at (600, 400)
// checks the colour that reached the screen, in BGR order.
TEST(SceneCommands, BgNamesAndColours) {
  struct Case {
    std::string arg, name;
    Bgr colour;
  } cases[] = {
      {"#102030", "#102030", {0x30, 0x20, 0x10}}, {"Black", "Black", {0, 0, 0}},
      {"white", "white", {255, 255, 255}},        {"\"WHITE\"", "#FFFFFF", {255, 255, 255}},
      {"\"black\"", "#000000", {0, 0, 0}},        {"\"#a0b0c0\"", "#a0b0c0", {0xc0, 0xb0, 0xa0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    GameRun r = RunScript(Game("bg " + c.arg + ",1\nend\n"));
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(r.engine->graphics.backgroundName, c.name);
    EXPECT_EQ(At(r.engine->graphics.screenCopy.surface, 600, 400), c.colour);
  }
}

TEST(SceneCommands, BgCentresASmallImageOnBlackAndClearsTheStandingImages) {
  GameDir dir;
  dir.Write("small.bmp", SolidBmp(21, 11, {0, 0, 200}));
  dir.Write("p.bmp", SolidBmp(30, 40, {9, 9, 9}));
  // p.bmp is loaded first so that the test can check that bg removes it from slot 0.
  GameRun r = RunIn(dir, "ld l,\"p.bmp\",1\nbg \"small.bmp\",1\nend\n");
  ASSERT_EQ(r.Error(), "no error");
  const GraphicsState& g = r.engine->graphics;
  EXPECT_EQ(g.backgroundName, "small.bmp");
  EXPECT_TRUE(g.standing[0].tag.empty());
  // Offset 640 / 2 - 21 / 2 = 310, 480 / 2 - 11 / 2 = 235.
  const Surface& s = g.screenCopy.surface;
  // (310, 235) is the image's 77 corner pixel, so the probes start one step right of it and one
  // step down from it. The image covers x 310..330 and y 235..245.
  EXPECT_EQ(At(s, 311, 235), (Bgr{0, 0, 200}));
  EXPECT_EQ(At(s, 310, 236), (Bgr{0, 0, 200}));
  EXPECT_EQ(At(s, 330, 245), (Bgr{0, 0, 200}));
  // These probes lie one pixel outside each edge and must be black, because bg fills the rest of
  // the screen with black.
  EXPECT_EQ(At(s, 309, 235), (Bgr{0, 0, 0}));
  EXPECT_EQ(At(s, 331, 245), (Bgr{0, 0, 0}));
  EXPECT_EQ(At(s, 310, 234), (Bgr{0, 0, 0}));
  EXPECT_EQ(At(s, 310, 246), (Bgr{0, 0, 0}));
}

TEST(SceneCommands, BgaliaPlacesAndLimitsTheBackground) {
  // bgalia 100,50,200,100 sizes the background 200 x 100 and places it at (100, 50), so red (BGR
  // {0, 0, 255}) covers x 100..299 and y 50..149, and everything else stays black.
  GameRun r = RunScript(Game("bg #ff0000,1\nend\n", "bgalia 100,50,200,100\n"));
  ASSERT_EQ(r.Error(), "no error");
  const GraphicsState& g = r.engine->graphics;
  EXPECT_EQ(g.background.surface.Width(), 200);
  EXPECT_EQ(g.background.surface.Height(), 100);
  const Surface& s = g.screenCopy.surface;
  struct Point {
    int x, y;
    bool inside;
  } points[] = {{100, 50, true},   {299, 149, true},  {99, 50, false},
                {300, 149, false}, {299, 150, false}, {5, 5, false}};
  for (const Point& p : points)
    EXPECT_EQ(At(s, p.x, p.y), p.inside ? (Bgr{0, 0, 255}) : (Bgr{0, 0, 0})) << p.x << "," << p.y;
}

// For the 300 x 500 image, x is the slot's centre minus 150 and y is the baseline minus 500. The
// default centres are 160, 320 and 480 and the default baseline is 480, so c gives (170, -20).
// humanpos moves the three centres, giving l = 100 - 150 = -50 and r = 300 - 150 = 150, and
// underline 400 gives y = -100. The letter L shows that the case of the slot letter does not
// matter.
TEST(SceneCommands, LdPlacesOnTheCentreAndBaseline) {
  GameDir dir;
  dir.Write("tall.bmp", SolidBmp(300, 500, {1, 2, 3}));
  struct Case {
    std::string body;
    int slot, x, y;
  } cases[] = {
      {"ld c,\"tall.bmp\",1\n", 1, 170, -20},
      {"ld L,\"tall.bmp\",0\n", 0, 160 - 150, -20},
      {"ld r,\"tall.bmp\",0\n", 2, 480 - 150, -20},
      {"humanpos 100,200,300\nunderline 400\nld l,\"tall.bmp\",0\n", 0, -50, -100},
      {"humanpos 100,200,300\nld r,\"tall.bmp\",0\n", 2, 150, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GameRun r = RunIn(dir, c.body + "end\n");
    ASSERT_EQ(r.Error(), "no error");
    const StandingImage& s = r.engine->graphics.standing[c.slot];
    EXPECT_EQ(s.tag, "tall.bmp");
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
  }
  GameRun shown = RunIn(dir, "ld c,\"tall.bmp\",1\nend\n");
  // The centre image spans x 170..469 and ends at screen row 479. Columns 169 and 470 lie just
  // outside it, so they stay black.
  const Surface& copy = shown.engine->graphics.screenCopy.surface;
  EXPECT_EQ(At(copy, 171, 0), (Bgr{1, 2, 3}));
  EXPECT_EQ(At(copy, 170, 1), (Bgr{1, 2, 3}));
  EXPECT_EQ(At(copy, 469, 479), (Bgr{1, 2, 3}));
  EXPECT_EQ(At(copy, 169, 5), (Bgr{0, 0, 0}));
  EXPECT_EQ(At(copy, 470, 5), (Bgr{0, 0, 0}));
  // Another letter loads nothing but still runs the effect arguments.
  EXPECT_EQ(RunIn(dir, "ld x,\"tall.bmp\",2\nend\n").Error(),
            "エラー|未定義のエフェクトを使いました");
}

TEST(SceneCommands, ClClearsOneSlotOrAll) {
  GameDir dir;
  dir.Write("p.bmp", SolidBmp(30, 40, {9, 9, 9}));
  const std::string load = "ld l,\"p.bmp\",0\nld c,\"p.bmp\",0\nld r,\"p.bmp\",1\n";
  struct Case {
    std::string letter;
    std::array<bool, 3> left;
  } cases[] = {{"a", {false, false, false}},
               {"A", {false, false, false}},
               {"c", {true, false, true}},
               {"x", {true, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    GameRun r = RunIn(dir, load + "cl " + c.letter + ",1\nend\n");
    ASSERT_EQ(r.Error(), "no error");
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(!r.engine->graphics.standing[i].tag.empty(), c.left[i]) << i;
  }
  // The cleared centre image is gone from the screen.
  GameRun r = RunIn(dir, load + "cl c,1\nend\n");
  EXPECT_EQ(At(r.engine->graphics.screenCopy.surface, 320, 470), (Bgr{0, 0, 0}));
  EXPECT_EQ(At(r.engine->graphics.screenCopy.surface, 160, 470), (Bgr{9, 9, 9}));
}

TEST(SceneCommands, TalHumanorderAndTheTextWindow) {
  GameDir dir;
  dir.Write("p.bmp", SolidBmp(30, 40, {9, 9, 9}));
  GameRun r = RunIn(dir,
                    "ld c,\"p.bmp\",0\nld l,\"p.bmp\",0\ntal c,300,0\ntal l,-5,0\n"
                    "humanorder \"rclXXXXXXXXXXXX\",1\nend\n");
  ASSERT_EQ(r.Error(), "no error");
  const GraphicsState& g = r.engine->graphics;
  // tal sets the slot's alpha within 0..255: 300 becomes 255 and -5 becomes 0.
  EXPECT_EQ(g.standing[1].image.alpha, 255);
  EXPECT_EQ(g.standing[0].image.alpha, 0);
  // The 15-character order string is stored as its first 11 characters.
  EXPECT_EQ(g.scene.humanOrder, "rclXXXXXXXX");

  // ld takes the text window down unless erasetextwindow 2; bg always does.
  struct Case {
    std::string body;
    int shown;
  } cases[] = {
      {"texton\nld c,\"p.bmp\",1\n", 0},
      {"erasetextwindow 2\ntexton\nld c,\"p.bmp\",1\n", 1},
      {"erasetextwindow 2\ntexton\ncl c,1\n", 1},
      {"erasetextwindow 2\ntexton\nbg black,1\n", 0},
      {"erasetextwindow 0\ntexton\nbg black,1\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GameRun run = RunIn(dir, c.body + "end\n");
    ASSERT_EQ(run.Error(), "no error");
    EXPECT_EQ(run.engine->text.windowShown, c.shown);
  }
}

TEST(SceneCommands, TheWindowEffectPacesTheTextWindow) {
  // Blinds of 1600 ms: sixteen frames of 100 ms for each change.
  auto clockAfter = [](const std::string& define) {
    GameRun r = RunScript(Game("texton\ntexthide\ntextshow\ntextoff\nend\n", define));
    EXPECT_EQ(r.Error(), "no error");
    return static_cast<int64_t>(r.engine->platform.NowMs());
  };
  // Subtracting the run with windoweffect 1 leaves only the time the blinds add. The four window
  // changes (texton, texthide, textshow, textoff) cost 1600 ms each, 6400 ms in all.
  EXPECT_EQ(clockAfter("windoweffect 2,1600\n") - clockAfter("windoweffect 1\n"), 4 * 1600);
}

TEST(SceneCommands, EffectPluginGetsThePicturesRectangleAndText) {
  GameDir dir;
  // The script names fx.dll, but the file is written as fx.so. The text after the slash, "640
  // 480", reaches the plugin as its parameters.
  dir.Write("fx.so", FileBytes(VRT_EFFECT_PLUGIN));
  dir.Write("bad.so", FileBytes(VRT_TESTLIB));
  GameRun r = RunIn(dir,
                    "bg #102030,99,500,\"fx.dll/640 480\"\n"
                    "seteffectspeed 1\nbg #405060,99,500,\"fx.dll/640 480\"\nend\n");
  ASSERT_EQ(r.Error(), "no error");
  // The second call runs after seteffectspeed 1, so its 500 ms arrives as 250. Each logged pixel
  // equals the new background's bytes in BGR order: #102030 gives 48 32 16 and #405060 gives 96 80
  // 64.
  EXPECT_EQ(dir.Read("effect_log.txt"),
            "dc 3 rect 0 0 639 479 params \"640 480\" ms 500 pixel 48 32 16\n"
            "dc 3 rect 0 0 639 479 params \"640 480\" ms 250 pixel 96 80 64\n");
  // Afterwards the screen copy holds the composed picture.
  EXPECT_EQ(At(r.engine->graphics.screenCopy.surface, 0, 0), (Bgr{0x60, 0x50, 0x40}));
  EXPECT_TRUE(r.engine->graphics.dirty.Empty());
  // bad.so is a real library but not an effect plugin, so print fails with the DLL error.
  EXPECT_EQ(RunIn(dir, "print 99,10,\"bad.dll/x\"\nend\n").Error(),
            "エラー|エフェクトに指定したDLLが不正です");
}

}  // namespace
}  // namespace vrt::test

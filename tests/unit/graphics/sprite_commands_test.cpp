// The sprite commands in running games: loading (the alpha rules, layer
// tags), moving (relative alpha from an unset alpha, the rotation turned
// once), clearing, the queries, the errors and refused numbers; the dirty
// rectangle's rule; the scene's lines of the state dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.h"
#include "graphics/decoders.h"
#include "graphics/scene.h"
#include "graphics/sprite_actions.h"
#include "host/host.h"
#include "support/game_fixture.h"
#include "support/reader_fixture.h"

namespace vrt::test {
namespace {

// A 6 x 2 picture (three 2 x 2 cells when the tag asks for them).
std::string Picture() {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, 6, 2, 24));
  const auto bytes = EncodeBmp(s);
  return std::string(bytes.begin(), bytes.end());
}

class SpriteGame : public ::testing::Test {
 protected:
  GameRun Play(const std::string& body, const std::string& define = "") {
    dir.Write("a.bmp", Picture());
    dir.Write("b.bmp", Picture());
    dir.Write("0.txt", Game(body + "end\n", define));
    return RunGame(dir);
  }
  GameDir dir;
};

// Each expected value comes from one load line of the script below, with the sprite number as the
// index.
TEST_F(SpriteGame, LoadingKeepsPositionsVisibilityAndTheAlphaRules) {
  auto run = Play(
      "lsp 5,\"a.bmp\",10,20\n"
      "lsph 6,\"a.bmp\",-3,4,128\n"
      // The same tag again keeps the alpha of the last build.
      "lsp 7,\"a.bmp\",0,0,100\nlsp 7,\"a.bmp\",1,1\n"
      // Another tag builds afresh: unset alpha.
      "lsp 8,\"a.bmp\",0,0,100\nlsp 8,\"b.bmp\",2,2\n"
      // A layer tag reads no position.
      "lsp 9,\"a.bmp\",30,40\nlsp 9,\"*3\"\n"
      "lsp 10,\"a.bmp\",0,0,999\n");
  // ASSERT rather than EXPECT, so a failed run stops the test before its sprites are read.
  ASSERT_EQ(run.Error(), "no error");
  const auto& sp = run.engine->graphics.sprites;
  EXPECT_EQ(sp[5].tag, "a.bmp");
  // A plain lsp shows the sprite (visible 1), and an alpha left out is stored as -1, the unset
  // value.
  EXPECT_EQ((std::array{sp[5].x, sp[5].y, sp[5].visible, sp[5].image.alpha}),
            (std::array{10, 20, 1, -1}));
  // lsph loads the sprite hidden, and a negative position is kept as given.
  EXPECT_EQ((std::array{sp[6].x, sp[6].y, sp[6].visible, sp[6].image.alpha}),
            (std::array{-3, 4, 0, 128}));
  // Sprite 7 is loaded again with the same tag and no alpha: x moves to 1, but alpha 100 from the
  // first load stays.
  EXPECT_EQ((std::array{sp[7].x, sp[7].image.alpha}), (std::array{1, 100}));
  // Sprite 8 changes to b.bmp, so its alpha falls back to -1.
  EXPECT_EQ((std::array{sp[8].x, sp[8].image.alpha}), (std::array{2, -1}));
  EXPECT_EQ(sp[9].tag, "*3");
  // The layer tag reads no position, so 30,40 from the earlier load of sprite 9 stay.
  EXPECT_EQ((std::array{sp[9].x, sp[9].y}), (std::array{30, 40}));
  // An alpha beyond 255 is kept as given (drawing limits it).
  EXPECT_EQ(sp[10].image.alpha, 999);
}

TEST_F(SpriteGame, MovingSprites) {
  auto run = Play(
      "lsp 1,\"a.bmp\",10,10\nmsp 1,3,-4,-55\n"        // unset alpha counts as 255
      "lsp 2,\"a.bmp\",0,0,250\nmsp 2,1,1,10\n"        // clamped to 255
      "lsp 3,\"a.bmp\",0,0\namsp 3,7,8,-20\n"          // clamped to 0
      "lsp 4,\"a.bmp\",5,5,77\namsp 4,1,2\n"           // no alpha: unchanged
      "lsp2 0,\"a.bmp\",0,0,100,100,0\namsp2 0,1,2,3,4,725\n"
      "lsp2 1,\"a.bmp\",0,0,100,100,0\nmsp2 1,0,0,0,0,-370\n"
      "lsp2 2,\"a.bmp\",5,6,100,100,10\nmsp2 2,1,1,-50,50,350,-300\n");
  ASSERT_EQ(run.Error(), "no error");
  const auto& sp = run.engine->graphics.sprites;
  // msp adds to what is there: 10 + 3 = 13 and 10 - 4 = 6. The unset alpha counts as 255, so 255 -
  // 55 = 200.
  EXPECT_EQ((std::array{sp[1].x, sp[1].y, sp[1].image.alpha}), (std::array{13, 6, 200}));
  // 250 + 10 = 260, which is clamped to 255.
  EXPECT_EQ(sp[2].image.alpha, 255);
  // amsp sets absolute values: the position becomes 7,8, and alpha -20 is clamped to 0.
  EXPECT_EQ((std::array{sp[3].x, sp[3].y, sp[3].image.alpha}), (std::array{7, 8, 0}));
  EXPECT_EQ((std::array{sp[4].x, sp[4].y, sp[4].image.alpha}), (std::array{1, 2, 77}));
  const auto& r = run.engine->graphics.rotating;
  // amsp2 sets every field. Rotation 725 loses one turn and becomes 365, which stays above 360.
  EXPECT_EQ((std::array{r[0].cx, r[0].cy, r[0].xScale, r[0].yScale, r[0].rotation}),
            (std::array{1, 2, 3, 4, 365}));
  // msp2 adds -370 to 0, and one turn of 360 brings it to -10.
  EXPECT_EQ(r[1].rotation, -10);
  // msp2 adds to each field: 5 + 1 = 6, 6 + 1 = 7, 100 - 50 = 50, 100 + 50 = 150. Rotation 10 +
  // 350 = 360 turns to 0, and alpha 255 - 300 is clamped to 0.
  EXPECT_EQ((std::array{r[2].cx, r[2].cy, r[2].xScale, r[2].yScale, r[2].rotation,
                        r[2].image.alpha}),
            (std::array{6, 7, 50, 150, 0, 0}));
}

TEST_F(SpriteGame, RotatingSpritesTakeTheirOperationAndAlpha) {
  auto run = Play(
      "lsp2 0,\"a.bmp\",1,2,3,4,5\nlsph2 1,\"a.bmp\",0,0,100,100,0,40\n"
      "lsp2add 2,\"a.bmp\",0,0,100,100,0\nlsph2add 3,\"a.bmp\",0,0,100,100,0\n"
      "lsp2sub 4,\"a.bmp\",0,0,100,100,0\nlsph2sub 5,\"a.bmp\",0,0,100,100,0\n");
  ASSERT_EQ(run.Error(), "no error");
  const auto& r = run.engine->graphics.rotating;
  // Indexed by sprite 0 to 5 in script order. The h forms load hidden, add gives op 1 and sub
  // gives op 2.
  const int visible[] = {1, 0, 1, 0, 1, 0}, op[] = {0, 0, 1, 1, 2, 2};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].visible, visible[i]);
    EXPECT_EQ(r[i].op, op[i]);
    // Rotating sprites start at alpha 255, not the -1 that lsp leaves. Only lsph2 1 gives an
    // alpha, 40.
    EXPECT_EQ(r[i].image.alpha, i == 1 ? 40 : 255);
  }
}

TEST_F(SpriteGame, ClearingAndShowing) {
  auto run = Play(
      "lsp 3,\"a.bmp\",11,12\nlsp 4,\"a.bmp\",13,14\ncsp 3\n"
      "vsp 4,0\nvsp 5,1\n"  // an unloaded sprite stays as it is
      "lsp2 7,\"a.bmp\",5,5,100,100,0\nvsp2 7,0\n");
  ASSERT_EQ(run.Error(), "no error");
  const auto& sp = run.engine->graphics.sprites;
  // csp empties the tag and the image, but the position 11,12 stays.
  EXPECT_EQ(sp[3].tag, "");
  EXPECT_FALSE(sp[3].image.Loaded());
  EXPECT_EQ((std::array{sp[3].x, sp[3].y}), (std::array{11, 12}));
  EXPECT_EQ(sp[4].visible, 0);
  // vsp on the unloaded sprite 5 is accepted but leaves it hidden.
  EXPECT_EQ(sp[5].visible, 0);
  EXPECT_EQ(run.engine->graphics.rotating[7].visible, 0);

  // A second game in the same directory: csp -1 and csp2 -1 clear every sprite of each kind.
  auto all = Play("lsp 3,\"a.bmp\",11,12\ncsp -1\nlsp2 1,\"a.bmp\",5,5,100,100,0\ncsp2 -1\n");
  ASSERT_EQ(all.Error(), "no error");
  // Every cleared sprite moves to -1000,-1000. That includes 0 and 999, the highest number, since
  // Errors shows 1000 refused.
  for (int n : {0, 3, 999}) {
    EXPECT_EQ(all.engine->graphics.sprites[n].x, -1000);
    EXPECT_EQ(all.engine->graphics.sprites[n].y, -1000);
  }
  EXPECT_EQ(all.engine->graphics.sprites[3].tag, "");
  // 255 is the highest rotating-sprite number; Errors shows 256 refused.
  EXPECT_EQ(all.engine->graphics.rotating[255].cx, -1000);
  EXPECT_EQ(all.engine->graphics.rotating[1].tag, "");
}

TEST_F(SpriteGame, SpreloadBuildsASpriteOrTheWindowImageAgain) {
  // Sprite 3 gets a 3-cell animated tag, is set to cell 2 and is then built again. spreload 4
  // names an unloaded sprite, and spreload -1 rebuilds the window image from setwindow's b.bmp.
  auto run = Play(
      "lsp 3,\":a/3,100,0;a.bmp\",11,12,77\ncell 3,2\nspreload 3\nspreload 4\n"
      "setwindow 0,0,2,2,8,8,0,0,0,0,0,\"b.bmp\",0,0\nspreload -1\n");
  ASSERT_EQ(run.Error(), "no error");
  const Sprite& s = run.engine->graphics.sprites[3];
  EXPECT_EQ(s.image.cell, 0);  // built anew: the animation starts over
  EXPECT_EQ(s.image.cellCount, 3);
  // The position and alpha 77 survive the rebuild.
  EXPECT_EQ((std::array{s.x, s.y, s.image.alpha}), (std::array{11, 12, 77}));
  // spreload does not build an unloaded sprite.
  EXPECT_EQ(run.engine->graphics.sprites[4].tag, "");
  const TextWindow& w = run.engine->text.window;
  EXPECT_TRUE(w.windowImage.Loaded());
  // 5 and 1 are the last column and row of the 6 x 2 picture placed at 0,0.
  EXPECT_EQ((std::array{w.windowRight, w.windowBottom}), (std::array{5, 1}));
  // 1000 is past the highest sprite number, 999.
  EXPECT_EQ(Play("spreload 1000\n").Error(), "エラー|スプライト番号1000が範囲外です。");
  // A text sprite has no file to read again and stays as it is.
  auto text = Play("strsp 6,\"ab\",3,4,2,1,10,10,0,0,0,0\nspreload 6\n");
  ASSERT_EQ(text.Error(), "no error");
  EXPECT_TRUE(text.engine->graphics.sprites[6].image.Loaded());
}

TEST_F(SpriteGame, SpstrRunsAnActionString) {
  // The action string hides 1 and 2 as a range, moves 3 to -5,7, shows 5 at cell 2 and hides 9. A
  // tab separates actions just as a space does. C500, M600 and P700 name unloaded sprites and
  // raise no error.
  auto run = Play(
      "lsp 1,\"a.bmp\",0,0\nlsp 2,\"a.bmp\",0,0\nlsp 3,\"a.bmp\",0,0\n"
      "lsph 5,\":a/3,0,3;a.bmp\",0,0\nlsp 9,\"a.bmp\",0,0\n"
      "spstr \"C1-2 M3,-5,7\tP5,2 C9 C500 M600,1,1 P700\"\n");
  ASSERT_EQ(run.Error(), "no error");
  const auto& sp = run.engine->graphics.sprites;
  EXPECT_EQ((std::array{sp[1].visible, sp[2].visible, sp[9].visible}), (std::array{0, 0, 0}));
  EXPECT_EQ((std::array{sp[3].x, sp[3].y, sp[3].visible}), (std::array{-5, 7, 1}));
  // P shows sprite 5, which was loaded hidden, and sets its cell to 2.
  EXPECT_EQ((std::array{sp[5].visible, sp[5].image.cell}), (std::array{1, 2}));
  EXPECT_EQ(sp[600].tag, "");  // unloaded sprites are left alone
  // Text trailing a number, and M with too few numbers, are refused with the whole string quoted
  // in the message.
  EXPECT_EQ(Play("spstr \"C1X\"\n").Error(), "エラー|拡張ボタン指定が間違っています：C1X");
  EXPECT_EQ(Play("spstr \"M1,2\"\n").Error(), "エラー|拡張ボタン指定が間違っています：M1,2");
}

TEST_F(SpriteGame, QueriesCellsAndSceneSettings) {
  // The 6 x 2 picture cut into 3 cells gives 2 x 2 cells, and cell 2,2 sets sprite 2's cell.
  // humanz and windowback go in the definition section.
  auto run = Play(
      "lsp 2,\":l/3,100,0;a.bmp\",0,0\ncell 2,2\n"
      "getspsize 2,%1,%2,%3\ngetspsize 2,%4,%5\ngetspmode %6,2\nlsph 3,\"a.bmp\",0,0\n"
      "getspmode %7,3\nmov %7,%7+10\n"
      "sphide 10,20\nallsphide\nallsp2hide\n",
      "humanz 300\nwindowback\n");
  ASSERT_EQ(run.Error(), "no error");
  // The four-variable getspsize gives width 2, height 2 and 3 cells; the three-variable form gives
  // only width and height. getspmode gives 1 for the shown sprite 2.
  EXPECT_EQ((std::array{run.Num(1), run.Num(2), run.Num(3), run.Num(4), run.Num(5), run.Num(6)}),
            (std::array{2, 2, 3, 2, 2, 1}));
  // getspmode wrote 0 for the hidden sprite 3, so adding 10 gives 10.
  EXPECT_EQ(run.Num(7), 10);
  const GraphicsState& g = run.engine->graphics;
  EXPECT_EQ(g.sprites[2].image.cell, 2);
  EXPECT_EQ(g.scene.humanZ, 300);
  EXPECT_TRUE(g.scene.windowBack);
  EXPECT_EQ((std::array{g.scene.hiddenLow, g.scene.hiddenHigh}), (std::array{10, 20}));
  EXPECT_TRUE(g.scene.allSpritesHidden);
  EXPECT_TRUE(g.scene.allRotatingHidden);
  auto resumed = Play("sphide 1,2\nspresume\nallsphide\nallspresume\nallsp2hide\nallsp2resume\n");
  ASSERT_EQ(resumed.Error(), "no error");
  const SceneSettings& s = resumed.engine->graphics.scene;
  // spresume resets the range to low 9999 and high -9999.
  EXPECT_EQ((std::array{s.hiddenLow, s.hiddenHigh}), (std::array{9999, -9999}));
  EXPECT_FALSE(s.allSpritesHidden || s.allRotatingHidden);
}

TEST_F(SpriteGame, Errors) {
  struct Case {
    const char* body;
    const char* define;
    const char* error;
  };
  // Each case is its own game. define, when set, holds definition-section lines, and the expected
  // text is the whole Error() string. The refusals show sprite numbers 1000 and -2, rotating
  // sprite 256, humanz -1 and 1000, and variable 4096.
  const Case cases[] = {
      {"msp 4,1,1\n", "", "エラー|定義されていないスプライト4を使おうとしました。"},
      {"amsp 4,1,1\n", "", "エラー|定義されていないスプライト4を使おうとしました。"},
      {"msp2 4,1,1,1,1,1\n", "", "エラー|定義されていないスプライト２4を使おうとしました。"},
      {"amsp2 4,1,1,1,1,1\n", "", "エラー|定義されていないスプライト２4を使おうとしました。"},
      {"end\n", "humanz 1000\n", "エラー|humanz指定が範囲外です。"},
      {"end\n", "humanz -1\n", "エラー|humanz指定が範囲外です。"},
      {"lsp 1000,\"a.bmp\",0,0\n", "", "エラー|スプライト番号1000が範囲外です。"},
      {"vsp -2,1\n", "", "エラー|スプライト番号-2が範囲外です。"},
      {"csp 1000\n", "", "エラー|スプライト番号1000が範囲外です。"},
      {"lsp2 256,\"a.bmp\",0,0,100,100,0\n", "", "エラー|スプライト２番号256が範囲外です。"},
      {"getspsize 1,2,%3\n", "", "構文エラー|getspsizeの第ニ引数は数字変数です。"},
      {"getspsize 1,%2,3\n", "", "構文エラー|getspsizeの第三引数は数字変数です。"},
      {"getspsize 1,%2,%3,4\n", "", "構文エラー|getspsizeの第四引数は数字変数です。"},
      {"getspsize 1,%4096,%3\n", "", "エラー|変数番号が範囲外をさしています。"},
      {"getspmode 1,2\n", "", "構文エラー|getspmodeの第一引数は数字変数です。"},
      {"lsp 1,\"none.bmp\",0,0\n", "", "ロードエラー|ファイルnone.bmpを開けません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // SCOPED_TRACE names the body in any failure message.
    EXPECT_EQ(Play(c.body, c.define).Error(), c.error);
  }
}

TEST_F(SpriteGame, StateDumpListsTheScene) {
  // Sprite 2 is loaded hidden at -1,-2 and set to cell 1. Sprite 12 is shown at 3,4 with alpha 50.
  // Rotating sprite 9 is in add mode.
  auto run = Play(
      "lsp 12,\"a.bmp\",3,4,50\nlsph 2,\":l/3,100,0;a.bmp\",-1,-2\ncell 2,1\n"
      "lsp2add 9,\"b.bmp\",100,120,50,200,30\n");
  ASSERT_EQ(run.Error(), "no error");
  const std::string dump = StateDump(*run.engine);
  // These lines must appear together and in this order. Sprites are listed by number, so 2 comes
  // before 12 whatever the load order. Each sprite line gives number, tag, x, y, visibility, cell
  // and alpha, with -1 for sprite 2's unset alpha. The whole dump is printed if the lines are not
  // found.
  EXPECT_NE(dump.find("stack 0\nbg \"black\"\n"
                      "sprite 2 \":l/3,100,0;a.bmp\" -1 -2 0 1 -1\n"
                      "sprite 12 \"a.bmp\" 3 4 1 0 50\n"
                      "sprite2 9 \"b.bmp\" 100 120 50 200 30 1 255 1\n"),
            std::string::npos)
      << dump;
}

// The cells a 3-cell sprite shows, tick after tick, 150 ms apart with 100 ms
// a cell.
class CellAnimation : public ReaderTest {
 protected:
  // Sprite 1 is set up by hand as three cells of a 30 x 10 picture, starting at cell 0 with step
  // 1. An empty list means 100 ms a cell; otherwise kDurationList makes the list's values apply.
  // The clock starts now, and each tick sleeps 150 ms, animates and records the cell.
  std::vector<int> Cells(int animMode, int ticks, std::vector<int32_t> durations = {}) {
    e.host.screenWidth = 640;
    e.host.screenHeight = 480;
    Sprite& s = e.graphics.sprites[1];
    s.tag = "a.bmp";
    s.visible = 1;
    EXPECT_TRUE(CreateSurface(s.image.surface, 30, 10, 24));
    s.image.cellCount = 3;
    s.image.cell = 0;
    s.image.animStep = 1;
    s.image.animMode = animMode;
    s.image.cellDuration = durations.empty() ? 100 : kDurationList;
    s.image.cellDurations = durations;
    s.image.animClock = e.platform.NowMs();
    std::vector<int> shown;
    for (int i = 0; i < ticks; ++i) {
      e.platform.SleepMs(150);
      AnimateSprites(e);
      shown.push_back(s.image.cell);
    }
    return shown;
  }
};

TEST_F(CellAnimation, EachModeMovesOnAsItShould) {
  // Mode 0 loops back to cell 0 after the last cell.
  EXPECT_EQ(Cells(0, 5), (std::vector<int>{1, 2, 0, 1, 2}));
  // Mode 1 stops on the last cell.
  EXPECT_EQ(Cells(1, 4), (std::vector<int>{1, 2, 2, 2}));
  // Mode 2 turns at each end: 1, 2, then back through 1, 0 and up again.
  EXPECT_EQ(Cells(2, 7), (std::vector<int>{1, 2, 1, 0, 1, 2, 1}));
  // Mode 3 leaves the cell beyond the last (the blit draws the last).
  EXPECT_EQ(Cells(3, 3), (std::vector<int>{1, 2, 3}));
}

TEST_F(CellAnimation, DurationListsAndDirtyMarks) {
  // Cell 0 lasts 100 ms, cell 1 200 ms, cell 2 100 ms: at 150 ms a tick,
  // cell 1 needs two ticks.
  EXPECT_EQ(Cells(0, 5, {100, 200, 100}), (std::vector<int>{1, 1, 2, 0, 1}));
  // Cleared so that the next call's mark can be seen.
  e.graphics.dirty = DirtyRect{};
  e.platform.SleepMs(1000);
  // A second after the last tick the cell moves on, so AnimateSprites reports a change and marks
  // an area.
  EXPECT_TRUE(AnimateSprites(e));
  EXPECT_FALSE(e.graphics.dirty.Empty());
  // Hidden sprites do not move on.
  e.graphics.sprites[1].visible = 0;
  const int cell = e.graphics.sprites[1].image.cell;
  e.platform.SleepMs(1000);
  EXPECT_FALSE(AnimateSprites(e));
  EXPECT_EQ(e.graphics.sprites[1].image.cell, cell);
}

TEST_F(CellAnimation, VisibleLayerSpritesRunTheirLayersTimer) {
  // Static, so the hook lambda, which captures nothing, can reach them.
  static std::vector<int> ran;
  static bool redraw = false;
  ran.clear();
  e.hooks.layerTimer = [](Engine&, int layer, uint32_t) {
    ran.push_back(layer);
    return redraw;
  };
  Sprite& layer = e.graphics.sprites[7];
  layer.tag = "*3";
  layer.visible = 1;
  // Sprite 8 is never made visible, so its layer 4 timer must not run.
  e.graphics.sprites[8].tag = "*4";  // hidden: not run
  e.graphics.dirty = DirtyRect{};
  e.platform.SleepMs(1);
  AnimateSprites(e);
  // The hook receives 3, the number in the tag *3.
  EXPECT_EQ(ran, (std::vector<int>{3}));
  // A timer that returns false asks for no redraw, so nothing is marked.
  EXPECT_TRUE(e.graphics.dirty.Empty());
  redraw = true;
  EXPECT_TRUE(AnimateSprites(e));
  // Returning true marks out to the right edge of the screen.
  EXPECT_EQ(e.graphics.dirty.x2, e.host.screenWidth - 1);
}

class SpriteActions : public ReaderTest {};

TEST_F(SpriteActions, TheSoundCodeGoesToTheSoundHook) {
  static std::vector<std::string> played;
  played.clear();
  e.hooks.playChannel = [](Engine&, int channel, const std::string& file) {
    played.push_back(std::to_string(channel) + ":" + file);
  };
  // S takes a channel and a file in parentheses; empty parentheses pass an empty name.
  RunAction(e, "S3,(se.wav) S4,()");
  EXPECT_EQ(played, (std::vector<std::string>{"3:se.wav", "4:"}));
  // A file name without parentheses is refused.
  EXPECT_EQ(ErrorOf([&] { RunAction(e, "S3,se.wav"); }),
            "エラー|拡張ボタン指定が間違っています：S3,se.wav");
}

class DirtyRectangle : public ReaderTest {};

TEST_F(DirtyRectangle, UnionLimitedToTheScreen) {
  e.host.screenWidth = 640;
  e.host.screenHeight = 480;
  struct Step {
    int x1, y1, x2, y2;
    DirtyRect after;
  };
  const Step steps[] = {
      {10, 20, 30, 40, {10, 20, 30, 40}},
      {5, 25, 12, 50, {5, 20, 30, 50}},
      {-10, 100, 700, 600, {0, 20, 639, 479}},
  };
  for (const Step& s : steps) {
    // Each mark widens the rectangle to the union. Step 2 takes x1 5 and y2 50 and keeps the rest;
    // step 3 is cut to 0..639 and 0..479.
    MarkDirty(e, s.x1, s.y1, s.x2, s.y2);
    const DirtyRect& d = e.graphics.dirty;
    EXPECT_EQ((std::array{d.x1, d.y1, d.x2, d.y2}),
              (std::array{s.after.x1, s.after.y1, s.after.x2, s.after.y2}));
  }
  // A sprite's box is one pixel wider and taller than its cell; a rotating
  // sprite's is the circle its scaled picture turns in.
  e.graphics.dirty = DirtyRect{};
  Sprite& sp = e.graphics.sprites[3];
  sp.tag = "x";
  sp.x = 100;
  sp.y = 50;
  ASSERT_TRUE(CreateSurface(sp.image.surface, 30, 20, 24));
  sp.image.cellCount = 3;
  // The cell is 30 / 3 = 10 wide and 20 high. One more each way gives x2 = 100 + 10 + 1 = 111 and
  // y2 = 50 + 20 + 1 = 71.
  MarkSpriteDirty(e, 3);
  EXPECT_EQ((std::array{e.graphics.dirty.x1, e.graphics.dirty.y1, e.graphics.dirty.x2,
                        e.graphics.dirty.y2}),
            (std::array{100, 50, 111, 71}));
  e.graphics.dirty = DirtyRect{};
  RotatingSprite& r = e.graphics.rotating[0];
  r.cx = 200;
  r.cy = 200;
  r.xScale = 150;
  r.yScale = 50;
  ASSERT_TRUE(CreateSurface(r.image.surface, 40, 60, 24));
  // w = 40 x 150 / 100 = 60, h = 60 x 50 / 100 = 30; sqrt(4500) = 67; r = 34.
  MarkSprite2Dirty(e, 0);
  // The box is the centre plus or minus the radius: 200 - 34 = 166 and 200 + 34 = 234.
  EXPECT_EQ((std::array{e.graphics.dirty.x1, e.graphics.dirty.y1, e.graphics.dirty.x2,
                        e.graphics.dirty.y2}),
            (std::array{166, 166, 234, 234}));
  // A layer sprite marks the whole screen.
  e.graphics.dirty = DirtyRect{};
  sp.tag = "*2";
  MarkSpriteDirty(e, 3);
  EXPECT_EQ((std::array{e.graphics.dirty.x2, e.graphics.dirty.y2}), (std::array{639, 479}));
}

}  // namespace
}  // namespace vrt::test

// Display text run as small games in-process: the page the log records, the
// pen, the waits (seen through where scripted input runs out), line
// breaking with the kinsoku tables, the control codes and the errors.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/engine.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// The page the log is still writing, as UTF-8 so it can be compared with the literals.
std::string Page(const GameRun& r) {
  return SjisToUtf8(r.engine->text.log.current);
}

// A window of five cells a line and four lines.
const std::string kSmallWindow =
    "setwindow 10,10,5,4,20,20,2,4,0,0,0,#ffffff,0,0,639,479\n";

struct WaitCase {
  const char* name;
  std::string define;
  std::string body;
  std::string input;     // clicks given before the input runs out
  std::string page;      // the log page where the run stopped
  int waitKind;          // the wait the run stopped in
};

TEST(TextWindow, WaitsStopWhereTheTextAsksAndClicksGoOn) {
  const WaitCase cases[] = {
      {"click wait", "", "あ@い\\\nend\n", "", "あ", 1},
      {"page wait after a click", "", "あ@い\\\nend\n", "idle\nclick 1 1\n", "あい", 2},
      {"page cleared after the page wait", "", "あ@い\\う@\nend\n", "idle\nclick 1 1\nidle\nclick 1 1\n", "う", 1},
      {"clickstr on an early line waits like @", "clickstr \"。」\",1\n",
       kSmallWindow + "あ。い@\nend\n", "", "あ。", 1},
      {"clickstr on the last lines waits like \\", "clickstr \"。」\",1\n",
       kSmallWindow + "あ\nい\nう\nえ。お@\nend\n", "", "あ\nい\nう\nえ。", 2},
      {"the pair 。」 waits once, after 」", "clickstr \"。」\",1\n",
       kSmallWindow + "あ。」い@\nend\n", "", "あ。」", 1},
      {"the pair 。@ waits once", "clickstr \"。」\",1\n", kSmallWindow + "あ。@い@\nend\n",
       "idle\nclick 1 1\n", "あ。い", 1},
      {"_。 never waits", "clickstr \"。」\",1\n", kSmallWindow + "あ_。い@\nend\n", "",
       "あ。い", 1},
      {"_@ drops the wait", "", "あ_@い@\nend\n", "", "あい", 1},
      {"linepage ends every line with a page wait", "linepage\n", "あい\nう\nend\n", "",
       "あい", 2},
      {"a one-byte character before a two-byte one takes its cell alone", "", "あABCい@\nend\n",
       "", "あABCい", 1},
      {"a one-byte character before a wait takes its cell alone", "", "あabc@d\\\nend\n", "",
       "あabc", 1},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun r = RunScript(Game(c.body, c.define), c.input);
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(r.stopReason, "input ended");
    EXPECT_EQ(Page(r), c.page);
    EXPECT_EQ(r.engine->text.pen.waitKind, c.waitKind);
  }
}

struct LayoutCase {
  const char* name;
  std::string body;
  std::string page;
  int column, line;
};

TEST(TextWindow, LinesBreakWithTheKinsokuTables) {
  const LayoutCase cases[] = {
      {"a full line wraps", "あいうえおか\n", "あいうえおか\n", 0, 2},
      {"the character before 、 goes along", "あいうえお、\n", "あいうえお、\n", 0, 2},
      {"「 at the end of a line is carried over", "あいうえ「お」\n", "あいうえ「お」\n", 0, 2},
      {"without kinsoku the line is filled", "kinsoku \"off\"\nあいうえお、\n",
       "あいうえお、\n", 0, 2},
      {"a slash continues the line", "あ/\nい\n", "あい\n", 0, 1},
      {"br ends a line in the log", "あ/\nbr\nい\n", "あ\nい\n", 0, 2},
      {"braces set variables and draw nothing", "{%3,10,$4,abc}\n", "", 0, 0},
      {"ruby is logged with its codes", "(漢/かん)字\n", "(漢/かん)字\n", 0, 1},
      {"variables print as full-width digits", "mov %1,-12:mov %2,0\n%1%2\n", "－１２０\n", 0,
       1},
  };
  // %1 = -12 and %2 = 0 are written side by side, so they print as －１２ followed by ０.
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun r = RunScript(Game(kSmallWindow + c.body + "end\n"));
    ASSERT_EQ(r.Error(), "no error");
    EXPECT_EQ(Page(r), c.page);
    EXPECT_EQ(r.engine->text.pen.column, c.column);
    EXPECT_EQ(r.engine->text.pen.line, c.line);
  }
  // Without the small window, the braces still store 10 in %3 and abc in $4.
  GameRun braces = RunScript(Game("{%3,10,$4,abc}\nend\n"));
  EXPECT_EQ(braces.Num(3), 10);
  EXPECT_EQ(braces.Str(4), "abc");
}

// あいうえお fills the five cells, and after the wrap indent 1 puts a full-width space before か in the
// log.
TEST(TextWindow, TheIndentSkipsCellsAfterAWrap) {
  GameRun r = RunScript(Game(kSmallWindow + "indent 1\nあいうえおかき\nend\n"));
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(Page(r), "あいうえお\n　かき\n");
}

// The time taken is the clock of the run with five characters minus the same run without them.
// textspeed 20 gives at least 5 * 20 = 100 ms, and -1 at the normal 10 ms gives 50.
TEST(TextWindow, TextSpeedDelaysEachCharacterOnTheClock) {
  struct Case {
    std::string body, define;
    uint32_t atLeast, below;  // ms the five characters took on the clock
  } cases[] = {
      {"textspeed 20\n", "", 100, 140},
      {"textspeed 0\n", "", 0, 20},
      // -1 takes the menu's speed: normal is 10 ms, or what defaultspeed says.
      {"textspeed -1\n", "", 50, 90},
      {"textspeed -1\n", "defaultspeed 40,0,0\n", 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body + c.define);
    GameRun text = RunScript(Game(c.body + "あいうえお\nend\n", c.define));
    GameRun none = RunScript(Game(c.body + "end\n", c.define));
    ASSERT_EQ(text.Error(), "no error");
    const uint32_t took = text.platform->NowMs() - none.platform->NowMs();
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.below);
  }
}

TEST(TextWindow, ClickDuringTheDelayShowsTheRestAtOnceAndClickskippageHoldsThePage) {
  GameRun plain = RunScript(Game("textspeed 1000\nあいう@え@\nend\n"), "click 1 1\n");
  ASSERT_EQ(plain.Error(), "no error");
  EXPECT_EQ(Page(plain), "あいう");
  EXPECT_EQ(plain.engine->text.pen.waitKind, 1);

  GameRun held = RunScript(Game("textspeed 1000\nあいう@え@\\\nend\n", "clickskippage\n"),
                           "click 1 1\n");
  ASSERT_EQ(held.Error(), "no error");
  EXPECT_EQ(Page(held), "あいうえ");
  EXPECT_EQ(held.engine->text.pen.waitKind, 2);
}

TEST(TextWindow, DirectionAndFaceChangeOnlyAtAPageClear) {
  GameRun r = RunScript(Game("あ\ntateyoko 1\nfont \"IPAMincho\"\nい\\\nう\nend\n"), "idle\nclick 1 1\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.engine->text.pen.vertical, 1);
  EXPECT_EQ(r.engine->text.currentFace, "IPAMincho");

  GameRun mid = RunScript(Game("あ\ntateyoko 1\nfont \"IPAMincho\"\nい\nend\n"));
  ASSERT_EQ(mid.Error(), "no error");
  EXPECT_EQ(mid.engine->text.pen.vertical, 0);
  EXPECT_EQ(SjisToUtf8(mid.engine->text.currentFace), "ＭＳ ゴシック");
}

// <...> marks a text button. The first one, with no number, gets 1 and spans い and う, from the
// second cell to the last pixel of the third; <7 numbers the second one 7.
TEST(TextWindow, TextButtonsAreMarkedWithTheirSpan) {
  GameRun marks = RunScript(Game("あ<いう>え<7お>\nend\n"));
  ASSERT_EQ(marks.Error(), "no error");
  const auto& m = marks.engine->text.marks;
  ASSERT_EQ(m.size(), 2u);
  const TextWindow& w = marks.engine->text.window;
  EXPECT_EQ(m[0].number, 1);
  EXPECT_EQ(m[0].startX, w.textLeft + w.stepX);
  EXPECT_EQ(m[0].endX, w.textLeft + 3 * w.stepX - 1);
  EXPECT_EQ(SjisToUtf8(m[0].text), "いう");
  EXPECT_EQ(m[1].number, 7);
  EXPECT_EQ(SjisToUtf8(m[1].text), "お");
}

// Each body runs alone. Five lines in the four-line small window overflow the frame, and a ruby
// font name of 256 characters is too long.
TEST(TextWindow, ErrorsOfTheText) {
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"textmode 0\nあ\n", "エラー！|textmodeが非表示設定なのに文字を書こうとしました。"},
      {"setwindow 10,10,5,4,20,20,2,4,0,0,0,#ffffff,0,0,60,479\nあいう\n",
       "エラー！|文字がウィンドウからはみ出ました"},
      {kSmallWindow + "あ\nい\nう\nえ\nお\n", "エラー|文字が枠をはみ出してしまいました。"},
      {"あ/い\n", "エラー|表示文中の、/の次は改行文字でなければなりません。"},
      {"{%3}\n", "エラー|表示文中の{}の指定が間違っています。"},
      {"{#3,1}\n", "エラー|表示文中の{}の指定が間違っています。"},
      {"{%4096,1}\n", "エラー|変数番号が範囲外をさしています。"},
      {"{$4096,a}\n", "エラー|文字列変数番号が範囲外です。"},
      {"setwindow 10,10,-5,4,20,20,2,4,0,0,0,#ffffff,0,0,639,479\n",
       "エラー|setwindowの縦横文字数指定が間違っています。"},
      {"kinsoku \"yes\"\n", "エラー|kinsoku命令にはonかoffを指定してください。"},
      {"setcolor 256,#ffffff\n", "エラー|setcolorの番号は0-255です"},
      {"getcursorpos $1,%2\n", "エラー|getcurposの第１，２引数は数字変数です。"},
      {"getcursorpos2 %1,$2\n", "エラー|getcurpos2の第１，２引数は数字変数です。"},
      {"getnextline 1,%2\n", "エラー|getnextlineの第１，２引数は数字変数です。"},
      {"rubyon 10,10,\"" + std::string(256, 'a') + "\"\n", "エラー|ルビフォント名が長すぎます。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 60));
    GameRun r = RunScript(Game(c.body + "end\n"));
    EXPECT_EQ(r.Error(), c.error);
  }
}

TEST(TextWindow, CursorPositionsFollowThePen) {
  GameRun r = RunScript(Game(kSmallWindow +
                             "あいう/\ngetcursorpos %1,%2\ngetcursorpos2 %3,%4\n"
                             "getnextline %5,%6\nend\n"));
  ASSERT_EQ(r.Error(), "no error");
  // Cells are 22 pixels apart across and 24 down, from (10, 10).
  EXPECT_EQ(r.Num(1), 10 + 3 * 22);
  EXPECT_EQ(r.Num(2), 10);
  EXPECT_EQ(r.Num(3), 10 + 2 * 22);
  EXPECT_EQ(r.Num(4), 10);
  EXPECT_EQ(r.Num(5), 10);
  EXPECT_EQ(r.Num(6), 10 + 24);
}

TEST(TextWindow, TheLogPageIsCommittedByTextclearAndTextcommit) {
  GameRun r = RunScript(Game("あ\ntextcommit\nい\ntextclear\nう\nend\n"));
  ASSERT_EQ(r.Error(), "no error");
  const TextLogPage& log = r.engine->text.log;
  ASSERT_EQ(log.pages.size(), 2u);
  EXPECT_EQ(SjisToUtf8(log.pages[0]), "あ\n");
  EXPECT_EQ(SjisToUtf8(log.pages[1]), "い\n");
  EXPECT_EQ(Page(r), "う\n");
  EXPECT_EQ(r.engine->text.pen.line, 1);
}

// A glyph goes into the picture, the text layer (the colour scaled by the
// coverage) and the coverage; the window shows the picture.
TEST(TextWindow, AGlyphReachesThePictureTheTextLayerAndTheWindow) {
  // Only the top-left 48 by 48 pixels are checked. Alpha must be zero outside the first 20 by 20
  // cell at (10, 10), and inside it alpha 128 gives red 128 and green 0x80 * 128 / 255 = 64.
  GameRun r = RunScript(Game(
      "setwindow 10,10,5,4,20,20,2,4,0,0,0,#ffffff,0,0,639,479\ntextcolor #ff8000\nあ/\nend\n"));
  ASSERT_EQ(r.Error(), "no error");
  const Engine& e = *r.engine;
  const Surface& back = e.graphics.composition.surface;
  const Frame& shown = e.graphics.window;
  int inked = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      // alpha holds one byte per pixel in rows of 640.
      const uint8_t a = e.text.alpha[static_cast<size_t>(y) * 640 + x];
      const bool inCell = x >= 10 && x < 30 && y >= 10 && y < 30;
      if (!inCell) {
        EXPECT_EQ(a, 0) << x << "," << y;
        continue;
      }
      if (a > 0) ++inked;
      const uint8_t* layer = e.text.layer.Row(y) + 3 * x;
      EXPECT_EQ(layer[2], 255 * a / 255);
      EXPECT_EQ(layer[1], 0x80 * a / 255);
      EXPECT_EQ(layer[0], 0);
      // Over black without a shadow the picture is the layer's colour.
      const uint8_t* p = back.Row(y) + 3 * x;
      EXPECT_EQ(p[2], layer[2]);
      EXPECT_EQ(p[1], layer[1]);
      // The window frame is stored bottom row first, so screen row y is frame row 479 - y.
      const uint8_t* q = shown.pixels.data() + static_cast<size_t>(479 - y) * shown.Stride() + 3 * x;
      EXPECT_EQ(q[2], p[2]);
    }
  }
  // More than 40 inked pixels show that the glyph was actually drawn into the cell.
  EXPECT_GT(inked, 40);
}

// With zenkakko, 【茜】 becomes a name tag: gettag in *pre reads 茜, the page keeps only 「やあ」, and the
// log's current tag is 茜. Without it, the brackets are printed as ordinary text.
TEST(TextWindow, ZenkakkoMakesFullWidthBracketsANameTag) {
  GameRun r = RunScript(
      Game("【茜】「やあ」\nend\n*pre\ngettag $1\nreturn\n", "pretextgosub *pre\nzenkakko\n"));
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Str(1), "茜");
  EXPECT_EQ(Page(r), "「やあ」\n");
  EXPECT_EQ(SjisToUtf8(r.engine->text.log.currentTag), "茜");

  GameRun plain = RunScript(Game("【茜】「やあ」\nend\n"));
  ASSERT_EQ(plain.Error(), "no error");
  EXPECT_EQ(Page(plain), "【茜】「やあ」\n");
}

// A #rrggbb code in the text sets the colour, and #zz0000 is not hex, so #ff8000 stays in force.
// &7 picks the colour that setcolor stored under 7.
TEST(TextWindow, ColourCodesSetTheTextColour) {
  struct Case {
    std::string body;
    int r, g, b;
  } cases[] = {
      {"#ff8000あ\n", 255, 0x80, 0},
      {"#ff8000あ#zz0000い\n", 255, 0x80, 0},  // not a colour: kept
      {"setcolor 7,#102030\n&7あ\n", 0x10, 0x20, 0x30},
      {"textcolor #010203\nあ\n", 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GameRun r = RunScript(Game(c.body + "end\n"));
    ASSERT_EQ(r.Error(), "no error");
    const TextState& t = r.engine->text;
    EXPECT_EQ((std::array{t.colourR, t.colourG, t.colourB}), (std::array{c.r, c.g, c.b}));
  }
}

}  // namespace
}  // namespace vrt::test

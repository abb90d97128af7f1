// The text log run as small games in-process: which pages it keeps, the
// recording switches, the commands that read pages and tags into
// variables, their errors, and the log's lines of the state dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/engine.h"
#include "graphics/decoders.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// Five pages, each cleared by textclear: "一" (oldest) to "五".
const std::string kFivePages =
    "一\ntextclear\n二\ntextclear\n三\ntextclear\n四\ntextclear\n五\ntextclear\n";

// Each case is a separate game: define goes into the definition section and body into the start.
// Afterwards $1, $2 and %1 are compared, and unused ones are expected empty or zero.
struct ReadCase {
  const char* name;
  std::string define, body;
  std::string str1, str2;  // $1, $2 afterwards
  int num1;                // %1 afterwards
};

// Runs the case's game (one click answers its click waits) and checks the
// two strings and the number it stored.
void CheckReadCase(const ReadCase& c) {
  SCOPED_TRACE(c.name);
  // The body gets end appended so the game stops after it. The scripted idle and click answer one
  // click wait, such as the @ after 二 in the getlog 0 case.
  GameRun r = RunScript(Game(c.body + "end\n", c.define), "idle\nclick 1 1\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Str(1), c.str1);
  EXPECT_EQ(r.Str(2), c.str2);
  EXPECT_EQ(r.Num(1), c.num1);
}

// With maxkaisoupage 3 and five pages, only 三, 四 and 五 remain. Page 1 is the newest (五) and page 3
// the oldest kept (三), so checkpage 3 gives 1 and page 4 gives 0. Four rounds of kFivePages make
// twenty pages, and the default keeps sixteen, so page 16 exists and 17 reads empty. After a
// textcommit, page 0 reads empty, and neither a second textcommit nor a textclear adds another
// page.
TEST(TextLog, KeepsTheNewestPagesAndReadsThemBack) {
  const ReadCase cases[] = {
      {"only maxkaisoupage pages are kept", "maxkaisoupage 3\n",
       kFivePages + "getlog $1,1\ngetlog $2,3\ncheckpage %1,3\n", "五\n", "三\n", 1},
      {"checkpage beyond the kept pages", "maxkaisoupage 3\n",
       kFivePages + "getlog $1,4\ncheckpage %1,4\n", "", "", 0},
      {"sixteen pages by default", "",
       kFivePages + kFivePages + kFivePages + kFivePages +
           "getlog $1,16\ngetlog $2,17\ncheckpage %1,16\n",
       "五\n", "", 1},
      {"getlog 0 is the page being written", "", "一\ntextclear\n二@\ngetlog $1,0\ngetlog $2,1\n",
       "二\n", "一\n", 0},
      {"a negative page is empty", "", "一\ntextclear\nmov $1,\"x\"\ngetlog $1,-1\n", "", "", 0},
      {"getlogtext drops the line feeds", "", "一\n二\ntextclear\ngetlogtext $1,1\ngetlog $2,1\n",
       "一二", "一\n二\n", 0},
      {"gettext drops line feeds and backslashes", "", "一\nbr\n二@\ngettext $1\n", "一二", "", 0},
      // 表 and ソ end in the byte of '\', which is no line end there.
      {"gettext keeps second bytes equal to a backslash", "", "表ソ\n二@\ngettext $1\n", "表ソ二",
       "", 0},
      {"textcommit commits once", "",
       "一@\ntextcommit\ntextcommit\ncheckpage %1,1\n"
       "getlog $1,1\ngetlog $2,0\n",
       "一\n", "", 1},
      {"a committed page is not committed again", "",
       "一@\ntextcommit\ntextclear\ncheckpage %1,2\n", "", "", 0},
  };
  for (const ReadCase& c : cases) CheckReadCase(c);
}

// lookbackoff keeps 二 out of the log, so page 1 is 三, page 2 is 一 and there is no page 3.
// lookbackflush drops the kept pages and the page being written, and setwindow also empties the
// log, while setwindow3 keeps all five pages.
TEST(TextLog, RecordingSwitchesAndErasers) {
  const ReadCase cases[] = {
      {"lookbackoff records nothing", "",
       "一\ntextclear\nlookbackoff\n二\ntextclear\nlookbackon\n三\ntextclear\n"
       "getlog $1,1\ngetlog $2,2\ncheckpage %1,3\n",
       "三\n", "一\n", 0},
      {"lookbackflush empties the log", "",
       kFivePages + "六@\nlookbackflush\ncheckpage %1,1\n"
                    "getlog $1,0\n",
       "", "", 0},
      {"setwindow empties the log", "",
       kFivePages + "setwindow 21,16,23,16,26,26,0,2,0,1,1,#999999,0,0,639,479\ncheckpage %1,1\n",
       "", "", 0},
      {"setwindow3 keeps it", "",
       kFivePages + "setwindow3 21,16,23,16,26,26,0,2,0,1,1,#999999,0,0,639,479\n"
                    "checkpage %1,5\ngetlog $1,1\n",
       "五\n", "", 1},
  };
  for (const ReadCase& c : cases) CheckReadCase(c);
}

// The script runs twice. The first pass sets %100, logs 一, turns recording off and resets; the
// second pass sees %100 = 1 and jumps to *second.
TEST(TextLog, ANewGameStartsRecordingIntoAnEmptyLog) {
  // %100 lies above the global border and survives the reset.
  GameRun r = RunScript(
      ";value100\n*define\ngame\n*start\n"
      "if %100 = 1 goto *second\nmov %100,1\n一\ntextclear\nlookbackoff\nreset\n"
      "*second\ncheckpage %1,1\n三\ntextclear\ngetlog $1,1\nend\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Num(100), 1);
  EXPECT_EQ(r.Num(1), 0);       // the page before the reset is gone
  EXPECT_EQ(r.Str(1), "三\n");  // and recording is on again
}

TEST(TextLog, TagsAreKeptWithTheirPages) {
  GameRun r = RunScript(Game("[太郎]一\\\n二\\\n[花子]三@\n"
                             "gettaglog $1,2\ngettaglog $2,1\ngettaglog $3,0\ngetlog $4,2\nend\n"
                             "*pre\ngettag $9\nreturn\n",
                             "pretextgosub *pre\n"),
                        "idle\nclick 1 1\nidle\nclick 1 1\nidle\nclick 1 1\n");
  ASSERT_EQ(r.Error(), "no error");
  EXPECT_EQ(r.Str(1), "太郎");
  EXPECT_EQ(r.Str(2), "");  // the second page had no tag of its own
  EXPECT_EQ(r.Str(3), "花子");
  EXPECT_EQ(r.Str(4), "一");  // the page wait came before any line end
}

// Each body runs alone. The read commands want a string variable first and checkpage a number
// variable, while $4096 and $-1 fall outside the string variable range.
TEST(TextLog, WrongArgumentsAreFatal) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {"getlog %1,1\n", "構文エラー|getlogの引数は文字変数です。"},
      {"gettaglog 1,1\n", "構文エラー|gettaglogの引数は文字変数です。"},
      {"getlogtext %1,1\n", "構文エラー|getlogtextの引数は文字変数です。"},
      {"gettext %1\n", "構文エラー|gettextの引数は文字変数です。"},
      {"checkpage $1,1\n", "構文エラー|checkpageの第一引数は数字変数です。"},
      {"getlog $4096,1\n", "エラー|文字列変数番号が範囲外です。"},
      {"gettext $-1\n", "エラー|文字列変数番号が範囲外です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    GameRun r = RunScript(Game(std::string(c.body) + "end\n"));
    EXPECT_EQ(r.Error(), c.error);
  }
}

// Each definition-only command placed in the body is rejected. The message names the command up to
// its first space, and rlookback, which has no space, is taken whole because find gives npos.
TEST(TextLog, DefinitionCommandsStayInTheDefinitionSection) {
  for (const char* command : {"maxkaisoupage 3", "lookbackcolor #ff0000", "lookbackvoice \"a.wav\"",
                              "lookbacksp 1,2", "rlookback"}) {
    SCOPED_TRACE(command);
    GameRun r = RunScript(Game(std::string(command) + "\nend\n"));
    const std::string name = std::string(command).substr(0, std::string(command).find(' '));
    EXPECT_EQ(r.Error(), "構文エラー|不正な命令\"" + name + "\"です。");
  }
}

// With the four settings, the colour reads 0x102030, sprite mode is on with sprites 7 and 8, and
// the right-click mode is -1. A game without them keeps colour 0xFFFF40 and sprite mode off.
TEST(TextLog, SettingsOfTheViewer) {
  GameRun r = RunScript(Game("end\n",
                             "lookbackcolor #102030\nlookbackvoice \"page.wav\"\n"
                             "lookbacksp 7,8\nrlookback\n"));
  ASSERT_EQ(r.Error(), "no error");
  const LookbackSettings& l = r.engine->text.lookback;
  EXPECT_EQ(l.colour, 0x102030);
  EXPECT_EQ(l.sound, "page.wav");
  EXPECT_TRUE(l.spriteMode);
  EXPECT_EQ(l.upperSprite, 7);
  EXPECT_EQ(l.lowerSprite, 8);
  EXPECT_EQ(r.engine->input.rightClickMode, -1);
  GameRun plain = RunScript(Game("end\n"));
  EXPECT_EQ(plain.engine->text.lookback.colour, 0xFFFF40);
  EXPECT_FALSE(plain.engine->text.lookback.spriteMode);
}

// Returns the BMP file bytes of a w by h 24-bit surface with every pixel byte set to grey. Only
// the width is used to tell the pictures apart.
std::string SolidBmp(int w, int h, uint8_t grey) {
  Surface s;
  EXPECT_TRUE(CreateSurface(s, w, h, 24));
  std::fill(s.pixels.begin(), s.pixels.end(), grey);
  const std::vector<uint8_t> bytes = EncodeBmp(s);
  return {bytes.begin(), bytes.end()};
}

// The four pictures are 10 to 13 pixels wide, so each button's width shows it loaded its own file.
// A name such as ":c;b0.bmp" still loads b0.bmp, and the tag keeps the name whole.
TEST(TextLog, LookbackbuttonLoadsTheFourPictures) {
  GameDir dir;
  for (int i = 0; i < 4; ++i) dir.Write("b" + std::to_string(i) + ".bmp", SolidBmp(10 + i, 5, 9));
  dir.Write("0.txt",
            Game("end\n", "lookbackbutton \":c;b0.bmp\",\":c;b1.bmp\",\"b2.bmp\",\"b3.bmp\"\n"));
  GameRun r = RunGame(dir);
  ASSERT_EQ(r.Error(), "no error");
  const LookbackSettings& l = r.engine->text.lookback;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(l.buttons[i].Loaded()) << i;
    EXPECT_EQ(l.buttons[i].surface.Width(), 10 + int(i)) << i;
  }
  EXPECT_EQ(l.buttonTags[1], ":c;b1.bmp");
  // The directory is reused: rewriting 0.txt swaps the script while the pictures stay, and the
  // missing fourth file ends in an error box.
  dir.Write("0.txt",
            Game("end\n", "lookbackbutton \"b0.bmp\",\"b1.bmp\",\"b2.bmp\",\"none.bmp\"\n"));
  GameRun missing = RunGame(dir);
  EXPECT_TRUE(missing.errorBox);
  EXPECT_EQ(missing.caption, "ロードエラー") << missing.text;
}

TEST(TextLog, StateDumpListsPagesTagsAndSwitches) {
  GameRun r = RunScript(Game("[甲]一\\\n二\\\nlookbackoff\nend\n*pre\ngettag $9\nreturn\n",
                             "maxkaisoupage 5\npretextgosub *pre\n"),
                        "idle\nclick 1 1\nidle\nclick 1 1\n");
  ASSERT_EQ(r.Error(), "no error");
  const std::string dump = StateDump(*r.engine);
  EXPECT_NE(dump.find("page \"\"\nlogpage \"一\" \"甲\"\nlogpage \"二\" \"\"\nlog 0 5 0\n"),
            std::string::npos)
      << dump;
  GameRun plain = RunScript(Game("end\n"));
  const std::string quiet = StateDump(*plain.engine);
  EXPECT_EQ(quiet.find("log"), std::string::npos) << quiet;
}

}  // namespace
}  // namespace vrt::test

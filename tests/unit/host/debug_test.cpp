// The debug window's trace, the debug log file, the marker-file test and the
// state dump's quoting.
#include <gtest/gtest.h>

#include "core/dump.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

TEST(Debug, TraceAndLogFollowCommandsAndVariableReads) {
  GameDir dir;
  dir.Write("0.txt", Utf8ToSjis("*define\n"
                                "createdebugwindow\n"
                                "numalias a,5\n"
                                "game\n"
                                "*start\n"
                                "mov %1,%0+a\n"
                                "debuglog 1\n"
                                "mov $2,\"x\":mov %2,%1\n"
                                "end\n"));
  GameRun r = RunGame(dir);
  ASSERT_FALSE(r.errorBox) << r.text;
  EXPECT_TRUE(r.platform->DebugWindowOpen());
  // The log starts with the first command after `debuglog 1`; commands are
  // written with their whole line, variable reads as they happen.
  EXPECT_EQ(SjisToUtf8(dir.Read("debuglog.txt")),
            "0.txt line:8 命令:mov\r\n> mov $2,\"x\":mov %2,%1\n\r\n"
            "0.txt line:8 命令:mov\r\n> mov $2,\"x\":mov %2,%1\n\r\n"
            "数字変数%1へアクセス：値5\r\n"
            "0.txt line:9 命令:end\r\n> end\n\r\n");
  EXPECT_EQ(SjisToUtf8(r.engine->host.debugText), "0.txt line:9 命令:end\r\n> end\n");
}

TEST(Debug, EveryKindOfReadIsTraced) {
  GameRun r = RunScript(
      "*define\ncreatedebugwindow\nnumalias five,5\ndim ?1[2]\ngame\n*start\n"
      "mov %1,3:mov $1,\"あ\":mov ?1[2],9\n"
      "mov %2,%1+five+?1[2]+[1+1]:mov $2,$1\nあ\n");
  ASSERT_TRUE(r.errorBox);  // the display text stops the run with the trace in place
  EXPECT_EQ(SjisToUtf8(r.engine->host.debugText),
            "0.txt line:8 命令:mov\r\n> mov %2,%1+five+?1[2]+[1+1]:mov $2,$1\n"
            "\r\n文字列変数$1へアクセス：値\"あ\"");
  GameRun sum = RunScript(
      "*define\ncreatedebugwindow\nnumalias five,5\ndim ?1[2]\ngame\n*start\n"
      "mov %1,3:mov ?1[2],9\nmov %2,%1+five+?1[2]+[1+1]\nあ\n");
  ASSERT_TRUE(sum.errorBox);
  EXPECT_EQ(SjisToUtf8(sum.engine->host.debugText),
            "0.txt line:8 命令:mov\r\n> mov %2,%1+five+?1[2]+[1+1]\n"
            "\r\n数字変数%1へアクセス：値3"
            "\r\nエイリアスfiveへアクセス：値5"
            "\r\n配列変数?1へアクセス：値9"
            "\r\n[]内の式の値2");
}

TEST(Debug, TraceFieldKeepsItsHeadWhenFull) {
  std::string sum = "%1";
  for (int i = 0; i < 60; ++i) sum += "+%1";
  // The display text after the sum stops the run with the trace as the sum
  // left it: the command line, then 61 reads of 25 bytes each.
  GameRun r = RunScript("*define\ncreatedebugwindow\ngame\n*start\nmov %1,7\nmov %2," + sum +
                        "\nあ\n");
  ASSERT_TRUE(r.errorBox);
  const std::string& text = r.engine->host.debugText;
  const std::string read = "\r\n数字変数%1へアクセス：値7";
  EXPECT_EQ(text.size(), 999u + Utf8ToSjis(read).size());
  EXPECT_EQ(SjisToUtf8(text.substr(0, 21)), "0.txt line:6 命令:mov");
  EXPECT_EQ(SjisToUtf8(text.substr(999)), read);
}

TEST(Debug, LogWithoutTheWindow) {
  GameDir dir;
  dir.Write("0.txt", "*define\ngame\n*start\ndebuglog 1\nmov %1,%0\nend\n");
  GameRun r = RunGame(dir);
  ASSERT_FALSE(r.errorBox) << r.text;
  // Without the window only commands are logged.
  EXPECT_EQ(SjisToUtf8(dir.Read("debuglog.txt")),
            "0.txt line:5 命令:mov\r\n> mov %1,%0\n\r\n0.txt line:6 命令:end\r\n> end\n\r\n");
}

TEST(Debug, ChkdbgLooksForTheMarkerFile) {
  for (bool marker : {false, true}) {
    GameDir dir;
    dir.Write("0.txt", "*define\nchkdbg %250\ngame\n*start\nend\n");
    if (marker) dir.Write("27182845", "");
    dir.Write("27182845.txt", "");  // the marker has no extension
    GameRun r = RunGame(dir);
    ASSERT_FALSE(r.errorBox) << r.text;
    EXPECT_EQ(r.Num(250), marker ? 1 : 0);  // a global: the game start clears locals
  }
  GameRun bad = RunScript("*define\nchkdbg $5\ngame\n");
  EXPECT_EQ(bad.Error(),
            "構文エラー|chkdbgの第一引数は数字変数です。");
}

TEST(Debug, TraceMarkerFileSetsTheDebugKey) {
  GameDir dir;
  dir.Write("0.txt", "*define\ngame\n*start\nend\n");
  dir.Write("TRACE.862", "");
  GameRun r = RunGame(dir);
  EXPECT_TRUE(r.engine->host.debugKeyOn);
}

TEST(StateDump, QuotesTextAsSpecifiedForTheAutomationInterface) {
  struct Case {
    std::string sjis;
    std::string dumped;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {Utf8ToSjis("表示"), "\"表示\""},  // 0x95 0x5C: the trail byte is no backslash
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"l1\nl2\r", "\"l1\\nl2\\r\""},
      {std::string("\x01\x7f", 2), "\"\\x01\\x7F\""},
      {"\x85\x40", "\"\\x85\\x40\""},  // a pair with no character
      {"\x82", "\"\\x82\""},           // a lone lead byte at the end
  };
  for (const Case& c : cases) EXPECT_EQ(DumpQuote(c.sjis), c.dumped);
}

TEST(StateDump, VariablesArraysAndStack) {
  GameRun r = RunScript(
      "*define\ndim ?3[1][2]\ngame\n*start\n"
      "mov %7,-2:mov $4,\"か\\\":mov ?3[1][2],9\ngosub *s\n*s\nend\n");
  ASSERT_FALSE(r.errorBox) << r.text;
  EXPECT_EQ(StateDump(*r.engine),
            "pos 0.txt 8\n%7 -2\n$4 \"か\\\\\"\n?3[1][2] 9\nstack 1\nbg \"black\"\nwindow 0 0 0 640 480\nfont \"ＭＳ ゴシック\" \"ＭＳ ゴシック\" 0\npen 0 0\npage \"\"\n");
}

}  // namespace
}  // namespace vrt::test

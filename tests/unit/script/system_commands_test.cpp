// System commands (date and time, version and window size, message boxes,
// starting programs), run as small games in-process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/encoding.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// Headless runs start the local time at 2000-01-01 00:00:00 with the clock,
// so two runs read the same date and time.
TEST(SystemClock, HeadlessDateAndTimeAreTheSameInEveryRun) {
  const std::string script = Game("date %0, %1, %2\ntime %3, %4, %5\nend\n");
  auto first = RunScript(script);
  auto second = RunScript(script);
  ASSERT_EQ(first.Error(), "no error");
  ASSERT_EQ(second.Error(), "no error");
  for (int n = 0; n < 6; ++n) EXPECT_EQ(first.Num(n), second.Num(n)) << n;
  // The definition section and the start of the game take well under a
  // second of the virtual clock.
  const int expected[] = {0, 1, 1, 0, 0, 0};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(first.Num(n), expected[n]) << n;
}

TEST(SystemInfo, VersionWindowSizeAndVersionTexts) {
  auto run = RunScript(Game("getversion %0\ngetwindowsize %1, %2\nend\n",
                            "versionstr \"My Game 1.0\", \"(c) \" + \"作者\"\n"));
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Num(0), 293);
  EXPECT_EQ(run.Num(1), 640);
  EXPECT_EQ(run.Num(2), 480);
  EXPECT_EQ(run.engine->script.defs.versionText, "My Game 1.0");
  EXPECT_EQ(run.engine->script.defs.versionText2, Sj("(c) 作者"));
}

TEST(SystemInfo, CommandsOfTheOtherSectionAreUnknown) {
  struct Case {
    std::string define, body;
    const char* name;
  };
  const Case cases[] = {
      {"", "versionstr \"a\", \"b\"\nend\n", "versionstr"},
      {"getwindowsize %0, %1\n", "end\n", "getwindowsize"},
      {"reset\n", "end\n", "reset"},
  };
  for (const Case& c : cases) {
    auto run = RunScript(Game(c.body, c.define));
    EXPECT_EQ(run.Error(), std::string("構文エラー|不正な命令\"") + c.name + "\"です。") << c.name;
  }
}

TEST(SystemBoxes, AnswersAreStoredAsOneForYesAndOk) {
  auto run = RunScript(Game("mesbox \"text\", \"caption\"\n"
                            "yesnobox %0, \"q1\", \"c\"\n"
                            "getversion %1 : yesnobox %1, \"q2\", \"c\"\n"
                            "okcancelbox %2, \"q3\", \"c\"\n"
                            "getversion %3 : okcancelbox %3, \"q4\", \"c\"\n"
                            "end\n"),
                       "answer ok\nanswer yes\nanswer no\nanswer ok\nanswer cancel\n");
  ASSERT_EQ(run.Error(), "no error") << run.stopReason;
  EXPECT_EQ(run.Num(0), 1);
  EXPECT_EQ(run.Num(1), 0);
  EXPECT_EQ(run.Num(2), 1);
  EXPECT_EQ(run.Num(3), 0);
}

TEST(SystemBoxes, ShowTheTextUnderTheCaption) {
  GameDir dir;
  dir.Write("0.txt", Utf8ToSjis(Game("mesbox \"本文\", \"見出し\"\n"
                                     "yesnobox %0, \"質問\", \"確認\"\nend\n")));
  dir.Write("input.txt", "answer ok\nanswer no\n");
  auto p = RunVrt({"--headless", "--input", dir.path() + "/input.txt", dir.path()});
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_NE(p.err.find("vrt: message box: 見出し\n本文\n"), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("vrt: message box: 確認\n質問\n"), std::string::npos) << p.err;
}

// Runs `winexec` with the command line (which may hold double quotes, so it
// is read from a file) and then sets %1, unless the engine ended first. The
// clock limit turns a wait that never ends into a failed run (each turn of
// the wait advances the virtual clock by a few milliseconds).
GameRun RunWinexec(GameDir& dir, const std::string& commandLine) {
  dir.Write("cmd.txt", commandLine);
  dir.Write("0.txt", Game("readfile $0, \"cmd.txt\"\nwinexec $0, 1\ngetversion %1\nend\n"));
  return RunGame(dir, "", 5000);
}

// The started program reports through the descriptor named by VRT_NOTIFY_FD,
// as the README tells game authors.
std::string Notify(int message) {
  return "echo " + std::to_string(message) + " >&$VRT_NOTIFY_FD";
}

// Also when the program goes on writing after it: nothing more of it is
// posted once it has reported done.
TEST(SystemWinexec, TheProgramsDoneMessageEndsTheWait) {
  for (const char* after : {"sleep 0.1", "yes 7 >&3"}) {
    SCOPED_TRACE(after);
    GameDir dir;
    auto run = RunWinexec(dir, "/bin/sh -c \"" + Notify(0x040A) + "; " + after + "\"");
    ASSERT_EQ(run.Error(), "no error");
    EXPECT_EQ(run.Num(1), 293);
    EXPECT_EQ(run.engine->input.lastMessage, msg::kExecDone);
  }
}

// A program that floods its notification pipe with messages neither grows
// the engine's memory without bound nor keeps --max-ms from ending the run.
TEST(SystemWinexec, AProgramFloodingItsPipeStillMeetsTheTimeLimit) {
  GameDir dir;
  dir.Write("cmd.txt", "/bin/sh -c \"yes 7 >&3\"");
  dir.Write("0.txt", Game("readfile $0, \"cmd.txt\"\nwinexec $0, 1\nend\n"));
  // Under AddressSanitizer freed memory is held back up to 256 MB by
  // default; a small hold keeps the measure about the engine.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions = std::string(asan ? asan : "") + ":quarantine_size_mb=16";
  Process p =
      RunningVrt({"--headless", "--max-ms", "2000", dir.path()}, {{"ASAN_OPTIONS", asanOptions}})
          .Finish(120'000);
  ASSERT_FALSE(p.timedOut);
  EXPECT_EQ(p.exitCode, 3);
  EXPECT_EQ(p.err, "vrt: time limit reached\n");
  EXPECT_GT(p.maxRssKb, 0);
  EXPECT_LT(p.maxRssKb, 256 * 1024);
}

TEST(SystemWinexec, TheProgramsQuitMessageEndsTheEngine) {
  GameDir dir;
  auto run = RunWinexec(dir, "/bin/sh -c \"" + Notify(0x0414) + "; sleep 0.1\"");
  EXPECT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.stopReason.empty()) << run.stopReason;
  EXPECT_EQ(run.Num(1), 0);  // the statement after winexec never ran
}

TEST(SystemWinexec, TheGameGoesOnWhenTheProgramEndsSilentlyOrCannotStart) {
  for (const char* commandLine : {"/bin/true", "\"/bin/sh\" -c \"exit 3\"",
                                  "/nonexistent/program arg", "no-such-program-vrt", ""}) {
    GameDir dir;
    auto run = RunWinexec(dir, commandLine);
    ASSERT_EQ(run.Error(), "no error") << commandLine;
    EXPECT_TRUE(run.stopReason.empty()) << commandLine << ": " << run.stopReason;
    EXPECT_EQ(run.Num(1), 293) << commandLine;
    EXPECT_NE(run.engine->input.lastMessage, msg::kExecDone) << commandLine;
  }
}

TEST(SystemWinexec, StartsAProgramOfTheGameFolderWhateverTheLetterCase) {
  GameDir dir;
  dir.Write("Tools/Report", "#!/bin/sh\necho \"$1\" > ran.txt\n" + Notify(0x040A) + "\n");
  std::filesystem::permissions(dir.path() + "/Tools/Report", std::filesystem::perms::owner_all);
  auto run = RunWinexec(dir, "tools\\REPORT \"two words\"");
  ASSERT_EQ(run.Error(), "no error");
  EXPECT_EQ(run.Num(1), 293);
  EXPECT_EQ(run.engine->input.lastMessage, msg::kExecDone);
  EXPECT_EQ(dir.Read("ran.txt"), "two words\n");
}

TEST(SystemArguments, WrongArgumentsReportTheCommandsMessage) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"date 0, %1, %2", "構文エラー|dateの第一引数は数字変数です。"},
      {"date %0, $1, %2", "構文エラー|dateの第ニ引数は数字変数です。"},
      {"date %0, %1, 2", "構文エラー|dateの第三引数は数字変数です。"},
      {"time $0, %1, %2", "構文エラー|timeの第一引数は数字変数です。"},
      {"time %0, 1, %2", "構文エラー|timeの第ニ引数は数字変数です。"},
      {"time %0, %1, $2", "構文エラー|timeの第三引数は数字変数です。"},
      {"getversion $0", "構文エラー|getversionの第一引数は数字変数です。"},
      {"getwindowsize 1, %1", "構文エラー|getwindowsizeの第一引数は数字変数です。"},
      {"getwindowsize %0, $1", "構文エラー|getwindowsizeの第ニ引数は数字変数です。"},
      {"yesnobox $0, \"a\", \"b\"", "構文エラー|yesnoboxの引数は数字変数です。"},
      {"okcancelbox 0, \"a\", \"b\"", "構文エラー|okcancelboxの引数は数字変数です。"},
      {"date %0, %1, %4096", "エラー|変数番号が範囲外をさしています。"},
  };
  for (const Case& c : cases) {
    auto run = RunScript(Game(std::string(c.line) + "\nend\n"));
    EXPECT_EQ(run.Error(), c.error) << c.line;
  }
}

}  // namespace
}  // namespace vrt::test

// The vrt program end to end: command line, headless runs, the state dump,
// error boxes on standard error, scripted input, the window backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/encoding.h"
#include "platform/os.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

std::string Sjis(const std::string& utf8) { return Utf8ToSjis(utf8); }

TEST(VrtProgram, RunsAGameToItsEndAndDumpsState) {
  GameDir dir;
  dir.Write("0.txt", Sjis(";value100\n"
                          "*define\n"
                          "game\n"
                          "*start\n"
                          "end\n"));
  Process p = RunVrt({"--headless", "--shots", dir.path(), "--state-on-exit", "end.txt", dir.path()});
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(dir.Read("end.txt"), "pos 0.txt 5\nstack 0\nbg \"black\"\nwindow 0 0 0 640 480\nfont \"ＭＳ ゴシック\" \"ＭＳ ゴシック\" 0\npen 0 0\npage \"\"\n");
}

TEST(VrtProgram, AudioOutIsAWaveFileOfTheMix) {
  GameDir dir;
  // Nothing plays: a second of the clock is a second of silence.
  dir.Write("0.txt", "*define\ngame\n*start\nwait 1000\nend\n");
  Process p = RunVrt({"--headless", "--audio-out", dir.path() + "/mix.wav", dir.path()});
  EXPECT_EQ(p.exitCode, 0) << p.err;
  std::string wav = dir.Read("mix.wav");
  ASSERT_GE(wav.size(), 44u);
  auto le32 = [&wav](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(wav[at + i]);
    return v;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(24), 44100u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  // The start shows black for half a second before the game begins.
  const uint32_t frames = le32(40) / 4;
  EXPECT_GE(frames, 44100u * 3 / 2);
  EXPECT_LE(frames, 44100u * 3 / 2 + 4410u);
  EXPECT_EQ(wav.size(), 44u + le32(40));
  EXPECT_EQ(wav.find_first_not_of('\0', 44), std::string::npos);
}

TEST(VrtProgram, ErrorBoxOnStandardError) {
  GameDir dir;
  dir.Write("0.txt", Sjis("*define\ngame\n*start\n;a\nbogus 1\n"));
  Process p = RunVrt({"--headless", "--shots", dir.path(), "--state-on-exit", "s.txt", dir.path()});
  EXPECT_EQ(p.exitCode, 0);
  EXPECT_EQ(p.err,
            "vrt: error box: 構文エラー\n"
            "不正な命令\"bogus\"です。\n\n0.txt line:5\n\n|*start\n|;a\n>bogus \n");
  EXPECT_EQ(dir.Read("s.txt"), "pos 0.txt 5\nstack 0\nbg \"black\"\nwindow 0 0 0 640 480\nfont \"ＭＳ ゴシック\" \"ＭＳ ゴシック\" 0\npen 0 0\npage \"\"\n");
}

TEST(VrtProgram, TimeLimit) {
  GameDir dir;
  // Every engine cycle waits half a second before the game starts again.
  dir.Write("0.txt", "*define\ngame\n*start\ndefinereset\n");
  Process p = RunVrt({"--headless", "--max-ms", "2000", dir.path()});
  EXPECT_EQ(p.exitCode, 3);
  EXPECT_EQ(p.err, "vrt: time limit reached\n");
}

TEST(VrtProgram, SecondInstanceIsRefused) {
  GameDir dir;
  dir.Write("0.txt", "*define\ngame\n*start\nend\n");
  std::string runtime = dir.path() + "/run";
  std::filesystem::create_directories(runtime);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  auto held = os::InstanceLock::Acquire("VivevAzur2");
  unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(held);
  dir.Write("in.txt", "answer ok\n");
  Process p = RunVrt({"--headless", "--input", dir.path() + "/in.txt", dir.path()},
                     {{"XDG_RUNTIME_DIR", runtime}});
  EXPECT_EQ(p.exitCode, 0);
  EXPECT_EQ(p.err,
            "vrt: message box: 起動エラー\n同時に二つ実行しないでください\nvrt: answered: ok\n");
}

TEST(VrtProgram, DemoPlaysThrough) {
  const std::string demo = std::string(VRT_SOURCE_DIR) + "/examples/demo";
  GameDir out;
  Process p = RunVrt({"--headless", "--input", demo + "/playthrough.txt", "--shots", out.path(),
                      "--state-on-exit", "end.txt", demo});
  EXPECT_EQ(p.exitCode, 0);
  EXPECT_EQ(p.err, "vrt: message box: 九九の表\n九九の表の合計は2025です。\nvrt: answered: ok\n");
  // The story ran to its end through the first route of its choice: the
  // window taken down, the screen faded to black, the table summed, and
  // the button menu answered with its second button.
  const std::string end = out.Read("end.txt");
  EXPECT_NE(end.find("bg \"black\"\n"), std::string::npos) << end;
  EXPECT_NE(end.find("\nwindow 0 "), std::string::npos) << end;
  EXPECT_NE(end.find("\n%10 2025\n"), std::string::npos) << end;
  EXPECT_NE(end.find("\n%3 2\n"), std::string::npos) << end;
  // The log holds the first route's page, not the second's.
  EXPECT_NE(end.find("流れ星"), std::string::npos) << end;
  EXPECT_EQ(end.find("また明日"), std::string::npos) << end;
}

TEST(VrtProgram, WithoutAGameFolderThePlayersOwnFolderIsUsed) {
  GameDir dir;
  dir.Write("0.txt", "*define\ngame\n*start\nend\n");
  std::filesystem::copy_file(VRT_BINARY, dir.path() + "/vrt");
  std::filesystem::permissions(dir.path() + "/vrt", std::filesystem::perms::owner_all);
  // Started from another folder, with the state file named by an absolute
  // path: the script is found beside the program.
  Process p = RunVrt({"--headless", "--shots", dir.path(), "--state-on-exit", "s.txt"}, {},
                     dir.path() + "/vrt");
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(dir.Read("s.txt"), "pos 0.txt 4\nstack 0\nbg \"black\"\nwindow 0 0 0 640 480\nfont \"ＭＳ ゴシック\" \"ＭＳ ゴシック\" 0\npen 0 0\npage \"\"\n");
}

TEST(VrtProgram, CommandLineErrors) {
  EXPECT_EQ(RunVrt({"--bogus"}).exitCode, 2);
  EXPECT_EQ(RunVrt({"--max-ms"}).exitCode, 2);
  EXPECT_EQ(RunVrt({"--headless", "/nonexistent/game/folder"}).exitCode, 2);
}

TEST(VrtProgram, OpensARealWindowWithTheOffscreenDriver) {
  GameDir dir;
  dir.Write("0.txt", ";mode320\n*define\ngame\n*start\nend\n");
  Process p = RunVrt({"--state-on-exit", "s.txt", "--shots", dir.path(), dir.path()},
                     {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(dir.Read("s.txt"), "pos 0.txt 5\nstack 0\nbg \"black\"\nwindow 0 0 0 320 240\nfont \"ＭＳ ゴシック\" \"ＭＳ ゴシック\" 0\npen 0 0\npage \"\"\n");
}

// The time limit ends a run whose error box is open in a window: the run
// still ends through the window's destruction and writes the state.
TEST(VrtProgram, TimeLimitDuringTheErrorBoxStillWritesTheState) {
  GameDir dir;
  dir.Write("0.txt", "*define\ngame\n*start\nmov %1, 7\nnosuchcommand\n");
  Process p = RunVrt({"--max-ms", "1500", "--state-on-exit", "s.txt", "--shots", dir.path(), dir.path()},
                     {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(p.exitCode, 3) << p.err;
  EXPECT_NE(p.err.find("vrt: error box: "), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("vrt: time limit reached"), std::string::npos) << p.err;
  EXPECT_EQ(dir.Read("s.txt"), "pos 0.txt 5\n%1 7\nstack 0\nbg \"black\"\nwindow 0 0 0 640 480\nfont \"ＭＳ ゴシック\" \"ＭＳ ゴシック\" 0\npen 0 0\npage \"\"\n");
}

}  // namespace
}  // namespace vrt::test

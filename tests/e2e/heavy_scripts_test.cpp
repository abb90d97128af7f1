// Scripts that once took minutes of real time: each of these finishes in
// seconds now (ctest's time-out is the guard; nothing here measures time).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/encoding.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// Each reset repaints the screen; a script that loops through reset still
// reaches the time limit.
TEST(HeavyScripts, ResetLoopMeetsTheTimeLimit) {
  GameRun r = RunScript(Game("inc %1\nreset\n"), "", 10000);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.stopReason, "time limit reached");
  EXPECT_EQ(r.Num(1), 0);  // a local variable, cleared by every reset
}

// The debug log of a 10 MB script: every command finds its line through the
// line index, and the log stays open.
TEST(HeavyScripts, DebugLogOfALongScript) {
  std::string padding;
  for (int i = 0; i < 100000; ++i) padding += ";" + std::string(98, 'x') + "\n";
  GameDir dir;
  dir.Write("0.txt", padding + Game("debuglog 1\n"
                                    "for %0 = 1 to 20000\n"
                                    "inc %1\n"
                                    "next\n"
                                    "end\n"));
  GameRun r = RunGame(dir);
  ASSERT_FALSE(r.errorBox) << r.text;
  EXPECT_EQ(r.Num(1), 20000);
  const std::string log = SjisToUtf8(dir.Read("debuglog.txt"));
  // for, then inc and next 20,000 times, then end: three LFs each.
  size_t lines = 0;
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(lines, 3u * (1 + 2 * 20000 + 1));
  EXPECT_TRUE(log.ends_with("0.txt line:100008 命令:end\r\n> end\n\r\n"))
      << log.substr(log.size() - 80);
}

}  // namespace
}  // namespace vrt::test

namespace vrt::test {
namespace {

// Script files are sized before they are read: a script that offsets into
// the text cannot address is refused unread (the file here is sparse).
TEST(HeavyScripts, AScriptTooLargeToAddressIsRefused) {
  GameDir dir;
  dir.Write("0.txt", "");
  std::filesystem::resize_file(dir.path() + "/0.txt", 3ull << 30);
  GameRun r = RunGame(dir);
  EXPECT_EQ(r.Error(), "エラー|スクリプトファイルが大きすぎます。");
}

#if !defined(__SANITIZE_ADDRESS__)
// Memory running out ends the run through the error box, with a normal
// exit and the state written, instead of an abort. (The address-space limit
// cannot be used under AddressSanitizer, which reserves far more.)
TEST(HeavyScripts, RunningOutOfMemoryEndsThroughTheErrorBox) {
  GameDir dir;
  dir.Write("0.txt", "");
  std::filesystem::resize_file(dir.path() + "/0.txt", 1500ull << 20);
  Process p = RunVrt({"--as=1073741824", VRT_BINARY, "--headless", "--shots", dir.path(),
                      "--state-on-exit", "end.txt", dir.path()},
                     {}, "/usr/bin/prlimit");
  EXPECT_EQ(p.exitCode, 0) << p.err;
  EXPECT_EQ(p.err, "vrt: error box: エラー\nメモリが足りません。\n\n0.txt line:1\n\n") << p.err;
  EXPECT_TRUE(dir.Exists("end.txt"));
}
#endif

}  // namespace
}  // namespace vrt::test

// Damaged and hostile scripts end in an error box, a clean end or the time
// limit: never a crash, a hang or a read outside the script.
#include <gtest/gtest.h>

#include <random>

#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// The run ended in one of the ways a script can end.
void ExpectCleanEnd(const GameRun& r, const std::string& what) {
  // An error box counts as a clean end whatever the exit code. Otherwise only exit 0 (a normal
  // end) and exit 3 (the stop heavy_scripts_test shows with "time limit reached") pass. Any other
  // code, such as one from a process killed by a signal, fails the check.
  bool clean = r.errorBox || r.exitCode == 0 || r.exitCode == 3;
  // The message pairs the caller's label with the exit code and stop reason, so a failing script
  // can be found among many.
  EXPECT_TRUE(clean) << what << ": exit " << r.exitCode << " " << r.stopReason;
}

// Each script is the smallest valid header followed by a hostile tail. The tails include
// 100,000-deep runs of brackets or sigils, statements cut off at end of file with no final
// newline, and jumps past either end of the script. Others nest loop and gosub frames so one frame
// kind is popped as the other.
TEST(DamagedScripts, NastyTextEndsCleanly) {
  const std::string deep(100000, '(');
  // The header ends at *start, so every tail below runs as the script's first statement.
  const std::string head = "*define\ngame\n*start\n";
  // The embedded NUL survives only because that entry is built with an explicit length of 13.
  // Likewise, the line starting with a 0x1A byte uses length 14 so that byte is kept.
  const std::vector<std::string> scripts = {
      head + "mov %0," + deep + "1\n",
      head + "mov %0," + std::string(100000, '%') + "0\n",
      head + "mov %0," + std::string(100000, '[') + "1\n",
      head + "mov $0," + std::string(100000, '$') + "0\n",
      head + "mov $0," + std::string(100000, '(') + "\"a\"\n",
      head + "mov $0,[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[*start]\"a\" \"b\"\n",
      head + "mov %0,",
      head + "mov %0",
      head + "if",
      head + "if %0 ==",
      head + "for",
      head + "for %0 = 1 to",
      head + "*",
      head + "\"unterminated",
      head + "mov $0,\"unterminated",
      head + std::string("mov $0,\"a\0b\"\n", 13),
      head + "\x82",
      head + "mov $0,\"\x82\"\n",
      head + "goto \"",
      head + "tablegoto 5,*start",
      head + "skip -100\n",
      head + "jumpb\n",
      head + "csvread $0\n",
      // Slots of a loop frame read as return offsets, and the other way round.
      head + "gosub *a\n*a\nfor %1 = 1 to 5 step -2000000000\nnoreturn\nreturn\n",
      head + "gosub *a\n*a\nfor %1 = 1 to 9000000 step 1\nnoreturn\nreturn\n",
      head + "mov %5,-2147483647-1\ngosub *a\n*a\nfor %1 = 0 to 5 step %5\nnoreturn\nnoreturn\nnext\n",
      head + "gosub *a\n*a\nfor %1 = 0 to 5\nnoreturn\ngetparam %2\n",
      head + "for %1 = 0 to 5\nnoreturn\nnoreturn\nnoreturn\nnext\n",
      std::string(5000, '\n') + "*define\ngame\n*start\nskip 100000\n",
      std::string("\x1A*define\ngame\n", 14),
      "*define\r\ngame\r\n*start\rend\r\n",
  };
  // Each script gets a fresh folder, so no save, log or CSV state from an earlier script can
  // change the outcome of a later one.
  for (const std::string& script : scripts) {
    GameDir dir;
    dir.Write("0.txt", script);
    // A 2000 ms limit is given, and the first 60 characters of the script label any failure.
    ExpectCleanEnd(RunGame(dir, "", 2000), script.substr(0, 60));
  }
}

TEST(DamagedScripts, RandomBytesAndRandomStatements) {
  // The fixed seed makes every run build the same 150 scripts, so a failing round can be
  // reproduced from its number alone.
  std::mt19937 rng(20261215);
  const std::vector<std::string> words = {
      "mov %1,", "add %2,%1", "for %3 = 1 to 3", "next", "gosub *a", "return", "noreturn",
      "break", "goto *b", "skip 1", "skip -1", "jumpf", "jumpb", "~", "if %1 > 2", "notif %2",
      "getparam %4", "gettag $1", "mov $1,\"x\"+$1", "inc %1", "*a", "*b", ":", "\n",
      "tablegoto %1,*a,*b", "mov ?1[0],1", "dim ?1[3]", "\"", "%", "[", "(", "$", "*"};
  for (int round = 0; round < 150; ++round) {
    std::string script = "*define\ngame\n*start\n";
    // Rounds 0, 3, 6 and so on hold 400 random bytes. The other rounds hold 60 random statement
    // fragments, each followed by a newline one time in three and a space otherwise.
    if (round % 3 == 0) {
      // Masking with 0xFF keeps the full byte range, NUL and line breaks included.
      for (int i = 0; i < 400; ++i) script += static_cast<char>(rng() & 0xFF);
    } else {
      for (int i = 0; i < 60; ++i) {
        script += words[rng() % words.size()];
        script += (rng() % 3 == 0) ? "\n" : " ";
      }
    }
    GameDir dir;
    dir.Write("0.txt", script);
    // The shorter 500 ms limit still lets scripts that loop forever reach the time-limit end,
    // which counts as clean.
    ExpectCleanEnd(RunGame(dir, "", 500), "round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace vrt::test

// SIGINT and SIGTERM end a running vrt as a confirmed close does, without a
// question: exit code 0, "vrt: ended by SIG..." on standard error, and the
// --state-on-exit file written. Each run is started, seen running (its
// script creates a file first), then signalled.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace vrt::test {
namespace {

struct SignalCase {
  const char* name;
  const char* body;  // the game after *start; creates running.txt first
  bool window;
  int signal;
  const char* line;
};

const SignalCase kCases[] = {
    // A message box waits in a window for a player who never comes.
    {"box in a window", "filecreate \"running.txt\"\nmesbox \"text\", \"caption\"\nend\n", true,
     SIGINT, "vrt: ended by SIGINT\n"},
    // A headless game that never waits and never ends, without --max-ms.
    {"endless headless loop", "filecreate \"running.txt\"\n*loop\ngoto *loop\n", false, SIGTERM,
     "vrt: ended by SIGTERM\n"},
    // A headless wait on a started program that takes long.
    {"headless wait on a program", "filecreate \"running.txt\"\nwinexec \"sleep 20\", 1\nend\n",
     false, SIGINT, "vrt: ended by SIGINT\n"},
};

TEST(StopSignal, EndsTheRunAsAConfirmedCloseDoes) {
  constexpr int kGenerousMs = 30'000;
  for (const SignalCase& c : kCases) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    dir.Write("0.txt", Game(c.body));
    std::vector<std::string> args = {"--shots", dir.path(), "--state-on-exit", "s.txt"};
    if (!c.window) args.push_back("--headless");
    args.push_back(dir.path());
    RunningVrt vrt(args, {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(vrt.Started());
    ASSERT_TRUE(RunningVrt::WaitFor([&] { return dir.Exists("running.txt"); }, kGenerousMs))
        << vrt.Err();
    vrt.Signal(c.signal);
    Process p = vrt.Finish(kGenerousMs);
    ASSERT_FALSE(p.timedOut) << p.err;
    EXPECT_EQ(p.exitCode, 0) << p.err;
    EXPECT_EQ(p.err, c.line);
    EXPECT_EQ(dir.Read("s.txt").rfind("pos 0.txt ", 0), 0u) << dir.Read("s.txt");
  }
}

}  // namespace
}  // namespace vrt::test

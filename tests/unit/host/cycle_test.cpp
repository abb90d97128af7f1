// The engine cycle: what the window shows at the start of a game and at a
// reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/engine.h"
#include "core/errors.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "support/forwarding_platform.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// The headless platform, counting the frames presented.
class FrameCountingPlatform : public ForwardingPlatform {
 public:
  explicit FrameCountingPlatform(long long maxMs) : ForwardingPlatform(MakeInner(maxMs)) {}
  int frames = 0;

  void Present(const Frame& frame) override {
    ++frames;
    ForwardingPlatform::Present(frame);
  }

 private:
  static std::unique_ptr<Platform> MakeInner(long long maxMs) {
    PlatformOptions options;
    options.maxMs = maxMs;
    return MakeHeadlessPlatform(options);
  }
};

// Runs the game in `dir` on `platform` until it ends; returns the exit code
// and the engine's variable %300.
struct CountedRun {
  int exitCode = -1;
  int32_t var300 = 0;
};
CountedRun RunCounting(const GameDir& dir, Platform& platform) {
  CountedRun r;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Engine e(platform);
  try {
    CreateMainWindow(e);
    RunEngine(e);
  } catch (const ScriptError& err) {
    ADD_FAILURE() << SjisToUtf8(err.text, BadBytes::Escape);
  } catch (const EngineExit& end) {
    r.exitCode = end.exitCode;
  } catch (const PlatformStop& stop) {
    r.exitCode = stop.exitCode;
  }
  std::filesystem::current_path(previous);
  r.var300 = e.script.vars.numVars[300];
  return r;
}

// The screen is black when the game starts and after a reset: it is
// presented once per engine cycle, not again by a reset that finds it black.
// A script that resets in a loop must not build a frame on every turn (it
// made a run with a time limit take hundreds of times longer than the same
// loop without reset). %300 is a global variable: resets keep it; a new
// cycle reads the globals from gloval.sav, so the cycles are counted in
// files.
TEST(EngineCycle, TheBlackScreenIsPresentedOncePerCycle) {
  struct Case {
    const char* body;
    int frames, exitCode, var300;
    long long maxMs = 5000;
  };
  const Case cases[] = {
      {"inc %300\nend\n", 1, 0, 1},
      {"inc %300\nif %300 < 1000 reset\nend\n", 1, 0, 1000},
      {"inc %300\nreset\n", 1, 3, -1, 600},  // until the time limit
      {"inc %300\nfileexist %1,\"c1\"\nif %1 == 0 filecreate \"c1\":definereset\n"
       "fileexist %2,\"c2\"\nif %2 == 0 filecreate \"c2\":definereset\nend\n",
       3, 0, 1},
  };
  for (const Case& c : cases) {
    GameDir dir;
    dir.Write("0.txt", Game(c.body));
    FrameCountingPlatform platform(c.maxMs);
    CountedRun run = RunCounting(dir, platform);
    EXPECT_EQ(platform.frames, c.frames) << c.body;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.body;
    if (c.var300 >= 0) {
      EXPECT_EQ(run.var300, c.var300) << c.body;
    } else {
      // A reset from the script costs a heartbeat (1 ms of the headless
      // clock): about 95 turns fit between the start and the limit.
      EXPECT_GT(run.var300, 50) << c.body;
    }
  }
}

}  // namespace
}  // namespace vrt::test

// The engine cycle: what the window shows at the start of a game and at a
// reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/engine.h"
#include "core/errors.h"
#include "host/host.h"
#include "platform/encoding.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// The headless platform, counting the frames presented.
class FrameCountingPlatform : public Platform {
 public:
  explicit FrameCountingPlatform(long long maxMs) {
    PlatformOptions options;
    options.maxMs = maxMs;
    inner_ = MakeHeadlessPlatform(options);
  }
  int frames = 0;

  void Present(const Frame& frame) override {
    ++frames;
    inner_->Present(frame);
  }

  bool Headless() const override { return inner_->Headless(); }
  uint32_t NowMs() override { return inner_->NowMs(); }
  void SleepMs(uint32_t ms) override { inner_->SleepMs(ms); }
  void Heartbeat() override { inner_->Heartbeat(); }
  os::LocalTime LocalNow() override { return inner_->LocalNow(); }
  int DesktopBitsPerPixel() override { return inner_->DesktopBitsPerPixel(); }
  void DesktopSize(int& w, int& h) override { inner_->DesktopSize(w, h); }
  void CreateMainWindow(int l, int t, int w, int h) override {
    inner_->CreateMainWindow(l, t, w, h);
  }
  void MoveMainWindow(int l, int t, int w, int h) override { inner_->MoveMainWindow(l, t, w, h); }
  void ShowMainWindow() override { inner_->ShowMainWindow(); }
  void DestroyMainWindow() override { inner_->DestroyMainWindow(); }
  void SetTitle(const std::string& utf8) override { inner_->SetTitle(utf8); }
  void MainWindowPosition(int& l, int& t) override { inner_->MainWindowPosition(l, t); }
  bool PeekMessage(Message& out) override { return inner_->PeekMessage(out); }
  void PostMessage(const Message& m) override { inner_->PostMessage(m); }
  void SetTimer(uint32_t periodMs) override { inner_->SetTimer(periodMs); }
  void WaitingForPlayer() override { inner_->WaitingForPlayer(); }
  void WaitForActivity(const WaitHandle& handle, uint32_t maxMs) override {
    inner_->WaitForActivity(handle, maxMs);
  }
  BoxResult MessageBox(const std::string& caption, const std::string& text, BoxButtons buttons,
                       BoxIcon icon, bool owned) override {
    return inner_->MessageBox(caption, text, buttons, icon, owned);
  }
  void OpenDebugWindow(int l, int t) override { inner_->OpenDebugWindow(l, t); }
  bool DebugWindowOpen() override { return inner_->DebugWindowOpen(); }
  void SetDebugText(const std::string& utf8) override { inner_->SetDebugText(utf8); }
  void ShowErrorBox(const std::string& caption, const std::string& text) override {
    inner_->ShowErrorBox(caption, text);
  }
  bool DebugStepChecked() override { return inner_->DebugStepChecked(); }
  void SetStateProvider(std::function<std::string()> p) override {
    inner_->SetStateProvider(std::move(p));
  }

 private:
  std::unique_ptr<Platform> inner_;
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
// loop without reset). %300 is a global variable: resets keep it.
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
      {"inc %300\nif %300 < 3 definereset\nend\n", 3, 0, 3},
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

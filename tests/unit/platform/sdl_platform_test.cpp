// The SDL platform on SDL's offscreen video driver: a real SDL window and
// renderer, no display needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/platform_fixture.h"

namespace vrt::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty temporary directory, used as the screenshot directory and for input
// files; the platform is built only by Start, so a test can change options first.
class SdlPlatformTest : public ::testing::Test {
 protected:
  fs::path dir;
  PlatformOptions options;
  std::unique_ptr<Platform> platform;

  void SetUp() override {
    // Never open windows on a developer's display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory is named after the test, e.g. vrt_sdl_DebugWindowOpensWithStepUnchecked, and
    // removed first so leftovers from an earlier run are gone.
    dir = fs::temp_directory_path() / (std::string("vrt_sdl_") + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    options.shotsDir = dir.string();
  }
  void TearDown() override {
    // The platform is released before its directory is deleted.
    platform.reset();
    fs::remove_all(dir);
  }

  // False when SDL cannot start here; the caller skips the test.
  bool Start() {
    platform = MakeSdlPlatform(options);
    return platform != nullptr;
  }
  bool StartWithInput(const std::string& input) {
    // The std::ofstream temporary is flushed and closed at the end of this statement, before Start
    // runs.
    options.inputFile = (dir / "input.txt").string();
    std::ofstream(options.inputFile) << input;
    return Start();
  }

  // Pushed SDL events come back here as platform messages, so tests push events and then drain the
  // queue.
  std::vector<Message> TakeMessages() {
    std::vector<Message> out;
    Message m;
    while (platform->PeekMessage(m)) out.push_back(m);
    return out;
  }
};

// This expands to a bare if statement so that GTEST_SKIP returns from the test body; it works only
// directly inside a test, not in a helper.
#define START_OR_SKIP(call) \
  if (!(call)) GTEST_SKIP() << "SDL cannot start here"

// The id of the window with this title, 0 when there is none.
uint32_t WindowIdTitled(const std::string& title) {
  // Window ids 1 to 255 are tried one by one; unused ids give null. The first match wins, and ""
  // finds a main window whose title was never set.
  constexpr uint32_t kIdsToScan = 256;
  for (uint32_t id = 1; id < kIdsToScan; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window && title == SDL_GetWindowTitle(window)) return id;
  }
  return 0;
}

// What a player does to an open message box.
struct BoxStep {
  // Key and Close go to the box's window, the Owner kinds to the window titled ゲーム, DebugClose to
  // the one titled Debug, and Terminate raises SIGTERM; only Key uses key and mod.
  enum Kind { Key, Close, OwnerKey, OwnerClick, OwnerClose, DebugClose, Terminate } kind;
  SDL_Keycode key = SDLK_UNKNOWN;
  uint16_t mod = KMOD_NONE;
};

SDL_Event KeyEvent(uint32_t type, uint32_t windowId, SDL_Keycode key, uint16_t mod) {
  SDL_Event event{};
  event.type = type;
  event.key.windowID = windowId;
  // The state has to agree with the type, and the scancode is derived from the key, so a handler
  // that reads either field sees the same key.
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event CloseEvent(uint32_t windowId) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = windowId;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  return event;
}

// The key-down is queued before the key-up, making one whole press.
void PushKey(uint32_t windowId, SDL_Keycode key, uint16_t mod = KMOD_NONE) {
  SDL_Event down = KeyEvent(SDL_KEYDOWN, windowId, key, mod);
  SDL_Event up = KeyEvent(SDL_KEYUP, windowId, key, mod);
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
}

void PushClick(uint32_t windowId) {
  // A press and then a release at (2, 3), with no motion event before them.
  for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = windowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 2;
    event.button.y = 3;
    SDL_PushEvent(&event);
  }
}

// Plays `steps` into the box titled `caption` as soon as its window is
// shown, the way a player at the keyboard would. SDL calls the watch on the
// thread that shows the window, inside the box's own setup, so the events
// are queued before the box waits for any.
class BoxPlayer {
 public:
  // The watch holds this, so the player must outlive the call that shows the box; copying is
  // deleted for the same reason, and the destructor removes the watch.
  BoxPlayer(std::string caption, std::vector<BoxStep> steps)
      : caption_(std::move(caption)), steps_(std::move(steps)) {
    SDL_AddEventWatch(&BoxPlayer::Watch, this);
  }
  ~BoxPlayer() { SDL_DelEventWatch(&BoxPlayer::Watch, this); }
  BoxPlayer(const BoxPlayer&) = delete;
  BoxPlayer& operator=(const BoxPlayer&) = delete;

  // The box appeared as a window.
  bool Shown() const { return shown_; }

 private:
  std::string caption_;
  std::vector<BoxStep> steps_;
  bool shown_ = false;

  // SDL ignores the return value of an event watch.
  static int SDLCALL Watch(void* self, SDL_Event* event) {
    static_cast<BoxPlayer*>(self)->Saw(*event);
    return 0;
  }

  void Saw(const SDL_Event& event) {
    // Only the first shown event for a window with the caption's title plays the steps; every
    // later event is ignored, so a player plays at most once.
    if (shown_ || event.type != SDL_WINDOWEVENT || event.window.event != SDL_WINDOWEVENT_SHOWN) {
      return;
    }
    SDL_Window* window = SDL_GetWindowFromID(event.window.windowID);
    if (!window || caption_ != SDL_GetWindowTitle(window)) return;
    shown_ = true;
    // All steps are queued at once and in order, before the box reads any event.
    for (const BoxStep& step : steps_) Play(step, event.window.windowID);
  }

  static void Play(const BoxStep& step, uint32_t boxId) {
    // close is declared before the switch because a case label may not jump past an initialised
    // declaration.
    SDL_Event close;
    switch (step.kind) {
      case BoxStep::Key:
        PushKey(boxId, step.key, step.mod);
        break;
      case BoxStep::Close:
        close = CloseEvent(boxId);
        SDL_PushEvent(&close);
        break;
      case BoxStep::OwnerKey:
        // With no window of that title, WindowIdTitled gives 0 and the events go to window id 0.
        PushKey(WindowIdTitled("ゲーム"), step.key, step.mod);
        break;
      case BoxStep::OwnerClick:
        PushClick(WindowIdTitled("ゲーム"));
        break;
      case BoxStep::OwnerClose:
        close = CloseEvent(WindowIdTitled("ゲーム"));
        SDL_PushEvent(&close);
        break;
      case BoxStep::DebugClose:
        close = CloseEvent(WindowIdTitled("Debug"));
        SDL_PushEvent(&close);
        break;
      case BoxStep::Terminate:
        // The SIGTERM handler runs on this thread before raise returns, inside the box's setup.
        std::raise(SIGTERM);
        break;
    }
  }
};

// Press makes a Key step; kCloseBox keeps the default key and mod.
constexpr BoxStep Press(SDL_Keycode key, uint16_t mod = KMOD_NONE) {
  return BoxStep{BoxStep::Key, key, mod};
}
constexpr BoxStep kCloseBox{BoxStep::Close};

TEST_F(SdlPlatformTest, WindowIsCreatedMovedPresentedAndDestroyed) {
  START_OR_SKIP(Start());
  EXPECT_FALSE(platform->Headless());
  EXPECT_GE(platform->DesktopBitsPerPixel(), 15);
  int desktopWidth = 0, desktopHeight = 0;
  platform->DesktopSize(desktopWidth, desktopHeight);
  EXPECT_GT(desktopWidth, 0);
  EXPECT_GT(desktopHeight, 0);

  platform->SetTitle("テスト");
  // The position can be read back before the window is shown.
  platform->CreateMainWindow(30, 40, 4, 2);
  int left = -1, top = -1;
  platform->MainWindowPosition(left, top);
  EXPECT_EQ(left, 30);
  EXPECT_EQ(top, 40);
  platform->ShowMainWindow();
  platform->Present(TestFrame());
  platform->MoveMainWindow(50, 60, 4, 2);
  platform->MainWindowPosition(left, top);
  EXPECT_EQ(left, 50);
  EXPECT_EQ(top, 60);

  platform->DestroyMainWindow();
  platform->MainWindowPosition(left, top);
  // Once the window is destroyed, its position reads as 0, 0.
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  // Presenting with no window is harmless.
  platform->Present(TestFrame());
}

// Alt+Return is the accelerator of the full-screen switch: its menu command
// (high word 1) instead of the keys; Return alone stays a key and a
// character.
TEST_F(SdlPlatformTest, AltReturnBecomesTheAcceleratorCommand) {
  START_OR_SKIP(Start());
  platform->CreateMainWindow(0, 0, 4, 2);
  // SetTitle was not called, so the main window is found by its empty title.
  const uint32_t id = WindowIdTitled("");
  ASSERT_NE(id, 0u);
  PushKey(id, SDLK_RETURN, KMOD_LALT);
  std::vector<Message> got = TakeMessages();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, msg::kCommand);
  // 40029 | 1 << 16 is 40029 + 65536 = 105565; the high word 1 marks an accelerator. The
  // Alt+Return press becomes this command, and only its release is left, as kSysKeyUp.
  EXPECT_EQ(got[0].wParam, 40029u | 1u << 16);
  EXPECT_EQ(got[1].id, msg::kSysKeyUp);
  PushKey(id, SDLK_RETURN);
  got = TakeMessages();
  // Plain Return gives key down, the character 13 and then key up.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].id, msg::kKeyDown);
  EXPECT_EQ(got[1].id, msg::kChar);
  EXPECT_EQ(got[1].wParam, 13u);
}

// Desktop full screen scales the picture with its aspect kept; the mouse
// still reports game pixels.
TEST_F(SdlPlatformTest, FullScreenKeepsMousePositionsInGamePixels) {
  START_OR_SKIP(Start());
  int desktopWidth = 0, desktopHeight = 0;
  platform->DesktopSize(desktopWidth, desktopHeight);
  platform->CreateMainWindow(0, 0, 64, 48);
  platform->ShowMainWindow();
  Frame frame;
  frame.width = 64;
  frame.height = 48;
  frame.pixels.assign(size_t(frame.Stride()) * 48, 0x80);
  platform->Present(frame);
  const uint32_t id = WindowIdTitled("");
  ASSERT_NE(id, 0u);
  SDL_Window* window = SDL_GetWindowFromID(id);
  ASSERT_TRUE(platform->SetFullScreen(true));
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // If the driver keeps the 64x48 size, there is nothing to measure.
  if (w == 64 && h == 48) GTEST_SKIP() << "this video driver does not resize for full screen";
  EXPECT_EQ(w, desktopWidth);
  EXPECT_EQ(h, desktopHeight);
  // The picture's scale and its place in the window, aspect kept.
  const double scale = std::min(w / 64.0, h / 48.0);
  const double left = (w - 64 * scale) / 2, top = (h - 48 * scale) / 2;
  TakeMessages();
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = id;
  // The point is the middle of game pixel (40, 10): x = 240 + 40.5 * 22.5 = 1151.25, truncated to
  // 1151, and (1151 - 240) / 22.5 = 40.49 maps back to 40.
  motion.motion.x = int(left + 40.5 * scale);
  motion.motion.y = int(top + 10.5 * scale);
  SDL_PushEvent(&motion);
  std::vector<Message> got = TakeMessages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, msg::kMouseMove);
  EXPECT_EQ(got[0].x, 40);
  EXPECT_EQ(got[0].y, 10);
  ASSERT_TRUE(platform->SetFullScreen(false));
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
}

// Scripted answers, and a malformed input file, need no window: none may
// open for nobody to answer.
TEST_F(SdlPlatformTest, ScriptedRunOpensNoBoxWindow) {
  // The box may either return or throw PlatformStop, which is accepted only with exit code 4; in
  // both cases no box window may be shown.
  const char* inputs[] = {"answer ok\n", "clik\n"};
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    // A skip here ends the whole test, not just this input.
    START_OR_SKIP(StartWithInput(input));
    platform->CreateMainWindow(0, 0, 64, 48);
    platform->ShowMainWindow();
    BoxPlayer player("caption", {Press(SDLK_RETURN)});
    try {
      platform->MessageBox("caption", "text", BoxButtons::Ok, BoxIcon::Question, true);
    } catch (const PlatformStop& stop) {
      EXPECT_EQ(stop.exitCode, 4);
    }
    EXPECT_FALSE(player.Shown());
    // The platform is dropped so that the next input builds a fresh one from its own file.
    platform.reset();
  }
}

TEST_F(SdlPlatformTest, DebugWindowOpensWithStepUnchecked) {
  START_OR_SKIP(Start());
  EXPECT_FALSE(platform->DebugWindowOpen());
  EXPECT_FALSE(platform->DebugStepChecked());
  platform->CreateMainWindow(0, 0, 64, 48);
  platform->SetDebugText("0.txt 1行目");
  platform->OpenDebugWindow(100, 0);
  ASSERT_TRUE(platform->DebugWindowOpen());
  platform->SetDebugText("0.txt 2行目\n*start");
  // Drawing happens while events are pumped.
  platform->SleepMs(40);
  TakeMessages();
  platform->SleepMs(40);
  EXPECT_TRUE(platform->DebugWindowOpen());
  EXPECT_FALSE(platform->DebugStepChecked());
  platform->DestroyMainWindow();
  // The debug window outlives the main window.
  EXPECT_TRUE(platform->DebugWindowOpen());
}

struct KeyboardBoxCase {
  const char* name;
  BoxButtons buttons;
  std::vector<BoxStep> steps;
  BoxResult expected;
};

TEST_F(SdlPlatformTest, BoxWindowIsAnsweredFromTheKeyboardAndItsCloseButton) {
  // Yes/No ignores Escape and close, so only a button answers it; from OK, Tab and Shift+Tab both
  // reach Cancel because there are two buttons; Space presses the focused button.
  const KeyboardBoxCase cases[] = {
      {"OK: Return", BoxButtons::Ok, {Press(SDLK_RETURN)}, BoxResult::Ok},
      {"OK: Escape", BoxButtons::Ok, {Press(SDLK_ESCAPE)}, BoxResult::Ok},
      {"OK: close", BoxButtons::Ok, {kCloseBox}, BoxResult::Ok},
      {"OK/Cancel: Return", BoxButtons::OkCancel, {Press(SDLK_RETURN)}, BoxResult::Ok},
      {"OK/Cancel: keypad Enter", BoxButtons::OkCancel, {Press(SDLK_KP_ENTER)}, BoxResult::Ok},
      {"OK/Cancel: Escape", BoxButtons::OkCancel, {Press(SDLK_ESCAPE)}, BoxResult::Cancel},
      {"OK/Cancel: close", BoxButtons::OkCancel, {kCloseBox}, BoxResult::Cancel},
      {"OK/Cancel: Tab moves to Cancel",
       BoxButtons::OkCancel,
       {Press(SDLK_TAB), Press(SDLK_RETURN)},
       BoxResult::Cancel},
      {"OK/Cancel: Shift+Tab wraps to Cancel",
       BoxButtons::OkCancel,
       {Press(SDLK_TAB, KMOD_LSHIFT), Press(SDLK_SPACE)},
       BoxResult::Cancel},
      {"Yes/No: Return", BoxButtons::YesNo, {Press(SDLK_RETURN)}, BoxResult::Yes},
      {"Yes/No: Right then Return",
       BoxButtons::YesNo,
       {Press(SDLK_RIGHT), Press(SDLK_RETURN)},
       BoxResult::No},
      {"Yes/No: Right, Left back to Yes",
       BoxButtons::YesNo,
       {Press(SDLK_RIGHT), Press(SDLK_LEFT), Press(SDLK_RETURN)},
       BoxResult::Yes},
      {"Yes/No: Escape and close are ignored",
       BoxButtons::YesNo,
       {Press(SDLK_ESCAPE), kCloseBox, Press(SDLK_RIGHT), Press(SDLK_RETURN)},
       BoxResult::No},
      {"Yes/No: other keys are ignored",
       BoxButtons::YesNo,
       {Press(SDLK_a), Press(SDLK_n), Press(SDLK_c, KMOD_LCTRL), Press(SDLK_RETURN)},
       BoxResult::Yes},
  };
  START_OR_SKIP(Start());
  for (const KeyboardBoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new player; the earlier one has already played and ignores this box.
    BoxPlayer player("確認", c.steps);
    EXPECT_EQ(platform->MessageBox("確認", "終了しますか？", c.buttons, BoxIcon::Question, false),
              c.expected);
    EXPECT_TRUE(player.Shown());
  }
}

// Keys pressed while no window has the keyboard reach the box, even when
// they were queued before it opened.
TEST_F(SdlPlatformTest, BoxTakesKeysOfNoWindow) {
  struct Case {
    SDL_Keycode key;
    BoxResult expected;
  };
  const Case cases[] = {{SDLK_RETURN, BoxResult::Ok}, {SDLK_ESCAPE, BoxResult::Cancel}};
  START_OR_SKIP(Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    // Window id 0 means no window; the keys are queued before MessageBox opens the box.
    PushKey(0, c.key);
    EXPECT_EQ(platform->MessageBox("確認", "保存しますか？", BoxButtons::OkCancel,
                                   BoxIcon::Question, false),
              c.expected);
  }
}

TEST_F(SdlPlatformTest, OwnerInputDuringTheBoxIsDropped) {
  START_OR_SKIP(Start());
  platform->SetTitle("ゲーム");
  platform->CreateMainWindow(0, 0, 64, 48);
  platform->ShowMainWindow();
  ASSERT_NE(WindowIdTitled("ゲーム"), 0u);
  TakeMessages();
  // Timer messages may arrive while the box is open; the check below rejects only input and close
  // messages.
  platform->SetTimer(1);
  // The owner's input is queued before the Return that answers the box, so all of it arrives while
  // the box is waiting.
  BoxPlayer player("終了確認", {{BoxStep::OwnerKey, SDLK_a},
                                {BoxStep::OwnerKey, SDLK_RETURN},
                                {BoxStep::OwnerClick},
                                {BoxStep::OwnerClose},
                                Press(SDLK_RETURN)});
  EXPECT_EQ(platform->MessageBox("終了確認", "終了しますか？", BoxButtons::YesNo, BoxIcon::Question,
                                 true),
            BoxResult::Yes);
  ASSERT_TRUE(player.Shown());
  platform->SetTimer(0);
  for (const Message& m : TakeMessages()) {
    EXPECT_NE(m.id, msg::kKeyDown);
    EXPECT_NE(m.id, msg::kKeyUp);
    EXPECT_NE(m.id, msg::kChar);
    EXPECT_NE(m.id, msg::kLButtonDown);
    EXPECT_NE(m.id, msg::kLButtonUp);
    EXPECT_NE(m.id, msg::kClose);
  }
  // Once the box is gone the same input reaches the engine again.
  PushKey(WindowIdTitled("ゲーム"), SDLK_a);
  std::vector<Message> after = TakeMessages();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front().id, msg::kKeyDown);
  // 0x41 is the upper-case letter code given for the a key.
  EXPECT_EQ(after.front().wParam, 0x41u);
}

TEST_F(SdlPlatformTest, DebugWindowStaysLiveDuringTheBox) {
  START_OR_SKIP(Start());
  platform->OpenDebugWindow(0, 0);
  ASSERT_TRUE(platform->DebugWindowOpen());
  platform->SetDebugText("0.txt 3行目\nyesnobox %0");
  // The player closes the debug window while the box waits.
  BoxPlayer player("確認", {{BoxStep::DebugClose}, Press(SDLK_RETURN)});
  EXPECT_EQ(
      platform->MessageBox("確認", "終了しますか？", BoxButtons::YesNo, BoxIcon::Question, false),
      BoxResult::Yes);
  EXPECT_TRUE(player.Shown());
  // The close that arrived while the box waited still closed the debug window.
  EXPECT_FALSE(platform->DebugWindowOpen());
}

TEST_F(SdlPlatformTest, ErrorBoxOpensAWindowAndWritesToStandardError) {
  START_OR_SKIP(Start());
  // Long enough to need the scrolling text area.
  std::string text = "不正な命令\"foo\"です。\n\n0.txt line:5\n\n";
  // This adds 80 short lines, ending in ">foo".
  for (int i = 0; i < 80; ++i) text += "|;" + std::to_string(i) + "\n";
  text += ">foo";
  BoxPlayer player("エラー", {Press(SDLK_ESCAPE)});
  ::testing::internal::CaptureStderr();
  platform->ShowErrorBox("エラー", text);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(player.Shown());
  // The caption and then the full text go to stderr, after "vrt: error box: ".
  EXPECT_NE(err.find("vrt: error box: エラー\n" + text), std::string::npos) << err;
}

TEST_F(SdlPlatformTest, ScriptedRunShowsNoErrorBoxWindow) {
  START_OR_SKIP(StartWithInput("answer ok\n"));
  // A scripted run still writes the error to stderr but shows no window.
  BoxPlayer player("エラー", {Press(SDLK_RETURN)});
  ::testing::internal::CaptureStderr();
  platform->ShowErrorBox("エラー", "0.txt line:5");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(player.Shown());
  EXPECT_NE(err.find("vrt: error box: エラー\n0.txt line:5"), std::string::npos) << err;
}

// SIGTERM while the box waits ends the run as a confirmed close does,
// without a question (the box's own keys would answer it otherwise).
TEST_F(SdlPlatformTest, StopSignalEndsAnOpenBox) {
  START_OR_SKIP(Start());
  BoxPlayer player("確認", {{BoxStep::Terminate}, Press(SDLK_RETURN)});
  PlatformStop stop = StopOf([&] {
    platform->MessageBox("確認", "終了しますか？", BoxButtons::YesNo, BoxIcon::Question, false);
  });
  EXPECT_TRUE(player.Shown());
  // A stop by SIGTERM ends with exit code 0 and closes the window.
  EXPECT_EQ(stop.exitCode, 0);
  EXPECT_EQ(stop.reason, "ended by SIGTERM");
  EXPECT_TRUE(stop.closesWindow);
}

TEST_F(SdlPlatformTest, TimeLimitEndsAnOpenBox) {
  // A limit of 0 ms has already run out when the box opens, so no player is needed; the stop has
  // exit code 3.
  options.maxMs = 0;
  START_OR_SKIP(Start());
  PlatformStop stop = StopOf([&] {
    platform->MessageBox("確認", "終了しますか？", BoxButtons::YesNo, BoxIcon::Question, false);
  });
  EXPECT_EQ(stop.exitCode, 3);
}

}  // namespace
}  // namespace vrt::test

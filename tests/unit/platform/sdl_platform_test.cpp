// The SDL platform on SDL's offscreen video driver: a real SDL window and
// renderer, no display needed.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vrt {
namespace {

namespace fs = std::filesystem;

PlatformStop StopOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformStop& stop) {
    return stop;
  }
  ADD_FAILURE() << "no PlatformStop thrown";
  return PlatformStop{-1, ""};
}

// A 4 x 2 frame whose top row is red and bottom row blue (rows bottom-up).
Frame TwoRowFrame() {
  Frame frame;
  frame.width = 4;
  frame.height = 2;
  frame.pixels.assign(size_t(frame.Stride()) * frame.height, 0);
  for (int x = 0; x < frame.width; ++x) {
    frame.pixels[size_t(frame.Stride()) * 1 + x * 3 + 2] = 255;  // top row: red
    frame.pixels[size_t(x) * 3 + 0] = 255;                       // bottom row: blue
  }
  return frame;
}

// Reads a PNG back as top-down RGB bytes.
bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  width = int(image.width);
  height = int(image.height);
  rgb.resize(size_t(width) * height * 3);
  bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

class SdlPlatformTest : public ::testing::Test {
 protected:
  fs::path dir;
  PlatformOptions options;
  std::unique_ptr<Platform> platform;

  void SetUp() override {
    // Never open windows on a developer's display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / (std::string("vrt_sdl_") + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    options.shotsDir = dir.string();
  }
  void TearDown() override {
    platform.reset();
    fs::remove_all(dir);
  }

  // False when SDL cannot start here; the caller skips the test.
  bool Start() {
    platform = MakeSdlPlatform(options);
    return platform != nullptr;
  }
  bool StartWithInput(const std::string& input) {
    options.inputFile = (dir / "input.txt").string();
    std::ofstream(options.inputFile) << input;
    return Start();
  }

  std::vector<Message> TakeMessages() {
    std::vector<Message> out;
    Message m;
    while (platform->PeekMessage(m)) out.push_back(m);
    return out;
  }
};

#define START_OR_SKIP(call) \
  if (!(call)) GTEST_SKIP() << "SDL cannot start here"

TEST_F(SdlPlatformTest, WindowIsCreatedMovedPresentedAndDestroyed) {
  START_OR_SKIP(Start());
  EXPECT_FALSE(platform->Headless());
  EXPECT_GE(platform->DesktopBitsPerPixel(), 15);
  int desktopWidth = 0, desktopHeight = 0;
  platform->DesktopSize(desktopWidth, desktopHeight);
  EXPECT_GT(desktopWidth, 0);
  EXPECT_GT(desktopHeight, 0);

  platform->SetTitle("テスト");
  platform->CreateMainWindow(30, 40, 4, 2);
  int left = -1, top = -1;
  platform->MainWindowPosition(left, top);
  EXPECT_EQ(left, 30);
  EXPECT_EQ(top, 40);
  platform->ShowMainWindow();
  platform->Present(TwoRowFrame());
  platform->MoveMainWindow(50, 60, 4, 2);
  platform->MainWindowPosition(left, top);
  EXPECT_EQ(left, 50);
  EXPECT_EQ(top, 60);

  platform->DestroyMainWindow();
  platform->MainWindowPosition(left, top);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  // Presenting with no window is harmless.
  platform->Present(TwoRowFrame());
}

TEST_F(SdlPlatformTest, PostedMessagesComeBackInOrderUnchanged) {
  START_OR_SKIP(Start());
  platform->CreateMainWindow(0, 0, 64, 48);
  const Message posted[] = {
      {msg::kUser, 7, 0, 0, WindowId::Main},
      {msg::kLButtonDown, 0, 12, 34, WindowId::Main},
      {msg::kCommand, 40001, 0, 0, WindowId::Debug},
      {msg::kExecDone, 0, 0, 0, WindowId::Main},
  };
  for (const Message& m : posted) platform->PostMessage(m);
  std::vector<Message> got = TakeMessages();
  ASSERT_EQ(got.size(), std::size(posted));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].id, posted[i].id);
    EXPECT_EQ(got[i].wParam, posted[i].wParam);
    EXPECT_EQ(got[i].x, posted[i].x);
    EXPECT_EQ(got[i].y, posted[i].y);
    EXPECT_EQ(got[i].window, posted[i].window);
  }
}

TEST_F(SdlPlatformTest, TimerMessagesArriveOnceThePeriodHasPassed) {
  START_OR_SKIP(Start());
  platform->CreateMainWindow(0, 0, 64, 48);
  platform->SetTimer(20);
  bool gotTimer = false;
  for (int attempt = 0; attempt < 50 && !gotTimer; ++attempt) {
    platform->SleepMs(25);
    for (const Message& m : TakeMessages()) {
      if (m.id == msg::kTimer) {
        EXPECT_EQ(m.wParam, 1u);
        gotTimer = true;
      }
    }
  }
  EXPECT_TRUE(gotTimer);
}

TEST_F(SdlPlatformTest, StoppedTimerSendsNothing) {
  START_OR_SKIP(Start());
  platform->CreateMainWindow(0, 0, 64, 48);
  platform->SetTimer(5);
  platform->SleepMs(20);
  platform->SetTimer(0);
  for (const Message& m : TakeMessages()) EXPECT_NE(m.id, msg::kTimer);
}

TEST_F(SdlPlatformTest, TimeLimitStopsSleepingRun) {
  options.maxMs = 0;
  START_OR_SKIP(Start());
  PlatformStop stop = StopOf([&] { platform->SleepMs(5); });
  EXPECT_EQ(stop.exitCode, 3);
  EXPECT_EQ(stop.reason, "time limit reached");
}

TEST_F(SdlPlatformTest, UnreadableInputStopsAtFirstPeek) {
  options.inputFile = (dir / "missing.txt").string();
  START_OR_SKIP(Start());
  PlatformStop stop = StopOf([&] {
    Message m;
    platform->PeekMessage(m);
  });
  EXPECT_EQ(stop.exitCode, 4);
  EXPECT_EQ(stop.reason.rfind("input: ", 0), 0u) << stop.reason;
}

TEST_F(SdlPlatformTest, ScriptedInputReachesTheQueueAndWritesShotAndState) {
  START_OR_SKIP(StartWithInput("click 3 1\nshot a.png\nstate s.txt\n"));
  platform->SetStateProvider([] { return std::string("pos 0.txt 1\n"); });
  platform->CreateMainWindow(0, 0, 4, 2);
  platform->Present(TwoRowFrame());

  std::vector<Message> got = TakeMessages();
  bool clicked = false;
  for (const Message& m : got) {
    if (m.id == msg::kLButtonDown) clicked = m.x == 3 && m.y == 1;
  }
  EXPECT_TRUE(clicked);

  // The shot is the frame last presented, top row first.
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPngRgb((dir / "a.png").string(), width, height, rgb));
  ASSERT_EQ(width, 4);
  ASSERT_EQ(height, 2);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[2], 0);
  EXPECT_EQ(rgb[width * 3 + 0], 0);
  EXPECT_EQ(rgb[width * 3 + 2], 255);

  std::ifstream state(dir / "s.txt");
  std::stringstream text;
  text << state.rdbuf();
  EXPECT_EQ(text.str(), "pos 0.txt 1\n");

  PlatformStop stop = StopOf([&] { platform->WaitingForPlayer(); });
  EXPECT_EQ(stop.exitCode, 0);
}

struct ScriptedBoxCase {
  const char* answer;
  BoxButtons buttons;
  BoxResult expected;
};

TEST_F(SdlPlatformTest, ScriptedAnswersPressTheMatchingButton) {
  const ScriptedBoxCase cases[] = {
      {"ok", BoxButtons::Ok, BoxResult::Ok},
      {"close", BoxButtons::Ok, BoxResult::Ok},
      {"ok", BoxButtons::OkCancel, BoxResult::Ok},
      {"cancel", BoxButtons::OkCancel, BoxResult::Cancel},
      {"close", BoxButtons::OkCancel, BoxResult::Cancel},
      {"yes", BoxButtons::YesNo, BoxResult::Yes},
      {"no", BoxButtons::YesNo, BoxResult::No},
  };
  std::string input;
  for (const ScriptedBoxCase& c : cases) input += std::string("answer ") + c.answer + "\n";
  START_OR_SKIP(StartWithInput(input));
  platform->CreateMainWindow(0, 0, 64, 48);
  for (const ScriptedBoxCase& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(platform->MessageBox("caption", "text", c.buttons, BoxIcon::Question, true),
              c.expected);
  }
}

TEST_F(SdlPlatformTest, ScriptedAnswerWithoutSuchButtonStops) {
  const ScriptedBoxCase cases[] = {
      {"cancel", BoxButtons::Ok, BoxResult::Ok},
      {"yes", BoxButtons::OkCancel, BoxResult::Ok},
      {"close", BoxButtons::YesNo, BoxResult::Ok},
      {"\"ok\"", BoxButtons::Ok, BoxResult::Ok},
  };
  for (const ScriptedBoxCase& c : cases) {
    SCOPED_TRACE(c.answer);
    START_OR_SKIP(StartWithInput(std::string("answer ") + c.answer + "\n"));
    PlatformStop stop =
        StopOf([&] { platform->MessageBox("caption", "text", c.buttons, BoxIcon::None, false); });
    EXPECT_EQ(stop.exitCode, 4);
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
  EXPECT_TRUE(platform->DebugWindowOpen());
}

}  // namespace
}  // namespace vrt

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_script.h"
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

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Reads a PNG back as top-down RGB rows.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<Rgb>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.resize(static_cast<size_t>(width) * height);
  bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// A headless platform with its input script and shots in a fresh folder.
class HeadlessPlatformTest : public ::testing::Test {
 protected:
  fs::path dir;
  PlatformOptions options;
  std::unique_ptr<Platform> platform;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / (std::string("vrt_headless_") + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    options.shotsDir = dir.string();
  }
  void TearDown() override { fs::remove_all(dir); }

  void Start(const std::string& input) {
    options.inputFile = (dir / "input.txt").string();
    std::ofstream(options.inputFile) << input;
    platform = MakeHeadlessPlatform(options);
  }

  std::vector<Message> TakeMessages() {
    std::vector<Message> out;
    Message m;
    while (platform->PeekMessage(m)) out.push_back(m);
    return out;
  }
};

TEST_F(HeadlessPlatformTest, ClockIsVirtualAndMovesOnlyWhenAsked) {
  platform = MakeHeadlessPlatform(options);
  EXPECT_EQ(platform->NowMs(), 10'000'000u);
  platform->SleepMs(250);
  platform->Heartbeat();
  EXPECT_EQ(platform->NowMs(), 10'000'251u);
  EXPECT_TRUE(platform->Headless());
}

TEST_F(HeadlessPlatformTest, TimeLimitStopsWithCode3) {
  options.maxMs = 100;
  platform = MakeHeadlessPlatform(options);
  platform->SleepMs(99);
  platform->Heartbeat();  // exactly the limit is still allowed
  PlatformStop stop = StopOf([&] { platform->Heartbeat(); });
  EXPECT_EQ(stop.exitCode, 3);
  EXPECT_EQ(stop.reason, "time limit reached");
}

TEST_F(HeadlessPlatformTest, TimerMessagesCoalesce) {
  platform = MakeHeadlessPlatform(options);
  platform->SetTimer(30);
  platform->SleepMs(29);
  EXPECT_TRUE(TakeMessages().empty());
  platform->SleepMs(1);
  std::vector<Message> got = TakeMessages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, msg::kTimer);
  EXPECT_EQ(got[0].wParam, 1u);

  // Many periods pass without a look at the queue: one message for them all,
  // and the next one a full period after it.
  platform->SleepMs(300);
  EXPECT_EQ(TakeMessages().size(), 1u);
  platform->SleepMs(29);
  EXPECT_TRUE(TakeMessages().empty());
  platform->SleepMs(1);
  EXPECT_EQ(TakeMessages().size(), 1u);

  // A timer message still in the queue when the next period ends stays the
  // only one.
  platform->PostMessage(Message{msg::kUser});
  platform->SleepMs(30);
  Message m;
  ASSERT_TRUE(platform->PeekMessage(m));
  EXPECT_EQ(m.id, msg::kUser);
  platform->SleepMs(30);
  got = TakeMessages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, msg::kTimer);
}

TEST_F(HeadlessPlatformTest, StoppedTimerStillDeliversItsPendingMessage) {
  platform = MakeHeadlessPlatform(options);
  platform->SetTimer(10);
  platform->SleepMs(10);
  platform->PostMessage(Message{msg::kUser, 7});
  Message m;
  ASSERT_TRUE(platform->PeekMessage(m));
  EXPECT_EQ(m.id, msg::kUser);  // the timer message is queued behind it
  platform->SetTimer(0);
  platform->SleepMs(100);
  ASSERT_TRUE(platform->PeekMessage(m));
  EXPECT_EQ(m.id, msg::kTimer);
  EXPECT_FALSE(platform->PeekMessage(m));
}

TEST_F(HeadlessPlatformTest, WithoutInputTheFirstWaitEndsTheRun) {
  platform = MakeHeadlessPlatform(options);
  PlatformStop stop = StopOf([&] { platform->WaitingForPlayer(); });
  EXPECT_EQ(stop.exitCode, 0);
  EXPECT_EQ(stop.reason, "input ended");
}

TEST_F(HeadlessPlatformTest, InputIsReleasedByWaitsAndTheClock) {
  Start("idle\nclick 3 4\nwait 100\nkey Return\n");
  EXPECT_TRUE(TakeMessages().empty());
  platform->WaitingForPlayer();
  EXPECT_EQ(TakeMessages().size(), 3u);
  platform->SleepMs(99);
  EXPECT_TRUE(TakeMessages().empty());
  platform->SleepMs(1);
  std::vector<Message> keys = TakeMessages();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].id, msg::kChar);
  EXPECT_EQ(keys[1].wParam, 13u);
}

TEST_F(HeadlessPlatformTest, BrokenInputFileStopsAtFirstUseWithCode4) {
  Start("click\nclik 1 2\n");
  ASSERT_NE(platform, nullptr);
  Message m;
  PlatformStop stop = StopOf([&] { platform->PeekMessage(m); });
  EXPECT_EQ(stop.exitCode, 4);
  EXPECT_EQ(stop.reason, "input: line 2: unknown event 'clik'");

  options.inputFile = (dir / "missing.txt").string();
  platform = MakeHeadlessPlatform(options);
  stop = StopOf([&] { platform->WaitingForPlayer(); });
  EXPECT_EQ(stop.exitCode, 4);
}

TEST_F(HeadlessPlatformTest, MessageBoxTakesItsAnswerFromInput) {
  struct Case {
    BoxButtons buttons;
    const char* answer;
    BoxResult result;
  };
  const Case cases[] = {
      {BoxButtons::Ok, "ok", BoxResult::Ok},
      {BoxButtons::Ok, "close", BoxResult::Ok},
      {BoxButtons::OkCancel, "OK", BoxResult::Ok},
      {BoxButtons::OkCancel, "cancel", BoxResult::Cancel},
      {BoxButtons::OkCancel, "close", BoxResult::Cancel},
      {BoxButtons::YesNo, "Yes", BoxResult::Yes},
      {BoxButtons::YesNo, "no", BoxResult::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Start(std::string("answer ") + c.answer + "\n");
    ::testing::internal::CaptureStderr();
    BoxResult result =
        platform->MessageBox("Title", "Line one\nline two", c.buttons, BoxIcon::Question, true);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(err, std::string("vrt: message box: Title\nLine one\nline two\nvrt: answered: ") +
                       c.answer + "\n");
  }
}

TEST_F(HeadlessPlatformTest, MessageBoxRefusesAnAnswerThatDoesNotFit) {
  const char* inputs[] = {"answer ok\n", "answer \"yes\"\n", "click\nanswer yes\n"};
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    Start(input);
    ::testing::internal::CaptureStderr();
    PlatformStop stop = StopOf(
        [&] { platform->MessageBox("Q", "Sure?", BoxButtons::YesNo, BoxIcon::Question, true); });
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stop.exitCode, 4);
  }
  Start("answer ok\n");
  ::testing::internal::CaptureStderr();
  PlatformStop stop =
      StopOf([&] { platform->MessageBox("Q", "Sure?", BoxButtons::YesNo, BoxIcon::None, false); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(stop.reason, "input: answer 'ok' does not fit the message box");
}

// A 3x2 frame: bottom row red, green, blue; top row white, black, grey. The
// rows are padded to 12 bytes and stored bottom-up, bytes blue, green, red.
Frame TestFrame() {
  Frame frame;
  frame.width = 3;
  frame.height = 2;
  frame.pixels = {
      0,   0,   255, 0, 255, 0, 255,  0,    0,    0xAA, 0xAA, 0xAA,  // bottom row + padding
      255, 255, 255, 0, 0,   0, 0x40, 0x50, 0x60, 0xAA, 0xAA, 0xAA,  // top row + padding
  };
  return frame;
}

TEST_F(HeadlessPlatformTest, ShotWritesTheLastFrameTopDownAsRgb) {
  Start("shot black.png\nidle\nshot frame.png\nclick\n");
  platform->CreateMainWindow(0, 0, 4, 3);
  TakeMessages();  // before any Present: a black picture of the window's size
  platform->Present(TestFrame());
  platform->WaitingForPlayer();

  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  ASSERT_TRUE(ReadPng((dir / "black.png").string(), width, height, pixels));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(pixels, std::vector<Rgb>(12, Rgb{0, 0, 0}));

  ASSERT_TRUE(ReadPng((dir / "frame.png").string(), width, height, pixels));
  ASSERT_EQ(width, 3);
  ASSERT_EQ(height, 2);
  const std::vector<Rgb> expected = {{255, 255, 255}, {0, 0, 0},   {0x60, 0x50, 0x40},
                                     {255, 0, 0},     {0, 255, 0}, {0, 0, 255}};
  EXPECT_EQ(pixels, expected);
}

TEST_F(HeadlessPlatformTest, StateLineWritesTheProvidersText) {
  Start("state dump.txt\nstate again.txt\n");
  int calls = 0;
  platform->SetStateProvider([&] { return "pos 0.txt " + std::to_string(++calls) + "\n"; });
  TakeMessages();
  std::ifstream in(dir / "dump.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "pos 0.txt 1");
  EXPECT_EQ(calls, 2);
}

TEST(WritePngTest, RefusesEmptyFramesAndUnwritablePaths) {
  fs::path path = fs::temp_directory_path() / "vrt_write_png_empty.png";
  fs::remove(path);
  EXPECT_FALSE(WritePng(path.string(), Frame{}));
  EXPECT_FALSE(fs::exists(path));

  Frame short_frame = TestFrame();
  short_frame.pixels.resize(10);
  EXPECT_FALSE(WritePng(path.string(), short_frame));

  EXPECT_FALSE(WritePng("/nonexistent-vrt-folder/x.png", TestFrame()));
}

}  // namespace
}  // namespace vrt

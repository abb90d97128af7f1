// What only the headless platform does: its virtual clock and its exact
// advance (sleeping, the heartbeat, waiting on a program), and a run without
// input. What both backends share is in platform_conformance_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "support/platform_fixture.h"

namespace vrt::test {
namespace {

namespace fs = std::filesystem;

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

// Headless, input is always scripted: without --input the first wait for
// the player or box ends the run.
TEST_F(HeadlessPlatformTest, WithoutInputTheFirstWaitOrBoxEndsTheRun) {
  platform = MakeHeadlessPlatform(options);
  PlatformStop stop = StopOf([&] { platform->WaitingForPlayer(); });
  EXPECT_EQ(stop.exitCode, 0);
  EXPECT_EQ(stop.reason, "input ended");

  platform = MakeHeadlessPlatform(options);
  ::testing::internal::CaptureStderr();
  stop =
      StopOf([&] { platform->MessageBox("Q", "Sure?", BoxButtons::YesNo, BoxIcon::None, true); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vrt: message box: Q\nSure?\n");
  EXPECT_EQ(stop.exitCode, 0);
  EXPECT_EQ(stop.reason, "input ended");
}

// The program runs in real time, and so does the clock while the engine
// waits on it: a program that sleeps 300 ms moves the clock by about that
// (less what passed before the first wait began).
TEST_F(HeadlessPlatformTest, WaitingOnAProgramMovesTheClockByTheRealTime) {
  platform = MakeHeadlessPlatform(options);
  auto child = os::ChildProcess::Start({"sleep", "0.3"});
  ASSERT_NE(child, nullptr);
  const uint32_t before = platform->NowMs();
  for (int wait = 0; wait < 1000 && !child->Exited(); ++wait) {
    platform->WaitForActivity(WaitHandle{child->NotifyFd(), child->ExitFd()}, 60'000);
    child->ReadNotifications();
  }
  ASSERT_TRUE(child->Exited());
  EXPECT_GE(platform->NowMs() - before, 250u);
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
}  // namespace vrt::test

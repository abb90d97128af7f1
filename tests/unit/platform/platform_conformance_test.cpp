// What both backends promise alike, run over each: the headless platform
// and the SDL one on SDL's offscreen video driver (skipped where SDL cannot
// start). Timing is real over SDL, so these cases use holds and periods
// with wide margins and assert only what follows from them.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os.h"
#include "platform/platform.h"
#include "support/platform_fixture.h"

namespace vrt::test {
namespace {

namespace fs = std::filesystem;

struct Backend {
  const char* name;
  std::unique_ptr<Platform> (*make)(const PlatformOptions&);
  bool headless;
};

const Backend kBackends[] = {
    {"Headless", MakeHeadlessPlatform, true},
    {"Sdl", MakeSdlPlatform, false},
};

class PlatformConformance : public ::testing::TestWithParam<Backend> {
 protected:
  fs::path dir;
  PlatformOptions options;
  std::unique_ptr<Platform> platform;

  void SetUp() override {
    // Never open windows on a developer's display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("vrt_conformance_") + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    options.shotsDir = dir.string();
  }
  void TearDown() override {
    platform.reset();
    fs::remove_all(dir);
  }

  // False when the backend cannot start here (SDL without a video driver).
  bool Start() {
    platform.reset();
    platform = GetParam().make(options);
    return platform != nullptr;
  }
  bool StartWithInput(const std::string& input) {
    options.inputFile = (dir / "input.txt").string();
    std::ofstream(options.inputFile, std::ios::trunc) << input;
    return Start();
  }

  std::vector<Message> TakeMessages() {
    std::vector<Message> out;
    Message m;
    while (platform->PeekMessage(m)) out.push_back(m);
    return out;
  }
  std::vector<Message> TakeTimerMessages() {
    std::vector<Message> timers;
    for (const Message& m : TakeMessages()) {
      if (m.id == msg::kTimer) timers.push_back(m);
    }
    return timers;
  }
};

#define START_OR_SKIP(call) \
  if (!(call)) GTEST_SKIP() << "this backend cannot start here"

std::vector<uint32_t> Ids(const std::vector<Message>& messages) {
  std::vector<uint32_t> ids;
  for (const Message& m : messages) ids.push_back(m.id);
  return ids;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_P(PlatformConformance, PostedMessagesComeBackInOrderUnchanged) {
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

// Periods that end while nobody looks at the queue give one message; so do
// periods that end while a timer message waits behind another message.
TEST_P(PlatformConformance, TimerMessagesCoalesce) {
  START_OR_SKIP(Start());
  platform->SetTimer(200);
  platform->SleepMs(450);
  std::vector<Message> timers = TakeTimerMessages();
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].wParam, 1u);

  platform->PostMessage(Message{msg::kUser});
  platform->SleepMs(250);
  Message m;
  ASSERT_TRUE(platform->PeekMessage(m));
  EXPECT_EQ(m.id, msg::kUser);  // the timer message is queued behind it now
  platform->SleepMs(250);
  EXPECT_EQ(TakeTimerMessages().size(), 1u);
}

// As the system documents for window timers: stopping the timer does not
// take back a timer message already queued.
TEST_P(PlatformConformance, StoppedTimerStillDeliversItsQueuedMessage) {
  START_OR_SKIP(Start());
  // Stopped before anything was queued: nothing comes.
  platform->SetTimer(5);
  platform->SleepMs(20);
  platform->SetTimer(0);
  EXPECT_TRUE(TakeTimerMessages().empty());

  platform->SetTimer(50);
  platform->SleepMs(60);
  platform->PostMessage(Message{msg::kUser, 7});
  Message m;
  ASSERT_TRUE(platform->PeekMessage(m));
  EXPECT_EQ(m.id, msg::kUser);
  platform->SetTimer(0);
  platform->SleepMs(100);
  EXPECT_EQ(Ids(TakeMessages()), std::vector<uint32_t>{msg::kTimer});
  platform->SleepMs(100);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_P(PlatformConformance, TimeLimitStopsWithCode3) {
  options.maxMs = 50;
  START_OR_SKIP(Start());
  PlatformStop stop = StopOf([&] {
    for (int i = 0; i < 1000; ++i) platform->SleepMs(20);
  });
  EXPECT_EQ(stop.exitCode, 3);
  EXPECT_EQ(stop.reason, "time limit reached");
  EXPECT_FALSE(stop.closesWindow);
}

TEST_P(PlatformConformance, ScriptedInputIsReleasedByIdleAndWait) {
  START_OR_SKIP(StartWithInput("idle\nclick 3 4\nwait 50\nkey Return\nwait 3600000\nkey a\n"));
  EXPECT_TRUE(TakeMessages().empty());  // idle holds until the engine waits
  platform->WaitingForPlayer();
  std::vector<Message> click = TakeMessages();
  EXPECT_EQ(Ids(click),
            (std::vector<uint32_t>{msg::kMouseMove, msg::kLButtonDown, msg::kLButtonUp}));
  ASSERT_EQ(click.size(), 3u);
  EXPECT_EQ(click[1].x, 3);
  EXPECT_EQ(click[1].y, 4);

  platform->SleepMs(60);
  std::vector<Message> key = TakeMessages();
  EXPECT_EQ(Ids(key), (std::vector<uint32_t>{msg::kKeyDown, msg::kChar, msg::kKeyUp}));
  ASSERT_EQ(key.size(), 3u);
  EXPECT_EQ(key[0].wParam, 0x0Du);
  EXPECT_EQ(key[1].wParam, 13u);
  // The hour's hold has not passed.
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_P(PlatformConformance, UsedUpInputEndsTheRunAtTheNextWait) {
  struct Case {
    const char* input;
    int exitCode;
    const char* reason;
  };
  const Case cases[] = {
      {"click\n", 0, "input ended"},
      {"click\nanswer ok\n", 4, "input: answer expected only at a message box or dialog (line 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    START_OR_SKIP(StartWithInput(c.input));
    platform->WaitingForPlayer();  // the click answers this wait
    EXPECT_FALSE(TakeMessages().empty());
    PlatformStop stop = StopOf([&] { platform->WaitingForPlayer(); });
    EXPECT_EQ(stop.exitCode, c.exitCode);
    EXPECT_EQ(stop.reason, c.reason);
  }
}

TEST_P(PlatformConformance, MessageBoxesTakeTheirAnswerFromInput) {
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
  // Held events before an answer go first: a box waits as long as it takes.
  std::string input = "idle\nwait 3600000\n";
  for (const Case& c : cases) input += std::string("answer ") + c.answer + "\n";
  START_OR_SKIP(StartWithInput(input));
  platform->CreateMainWindow(0, 0, 64, 48);
  platform->ShowMainWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ::testing::internal::CaptureStderr();
    BoxResult result =
        platform->MessageBox("Title", "Line one\nline two", c.buttons, BoxIcon::Question, true);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(err, std::string("vrt: message box: Title\nLine one\nline two\nvrt: answered: ") +
                       c.answer + "\n");
  }
}

TEST_P(PlatformConformance, AnAnswerThatDoesNotFitEndsTheRunWithCode4) {
  struct Case {
    const char* input;
    BoxButtons buttons;
    const char* reason;
  };
  const Case cases[] = {
      {"answer ok\n", BoxButtons::YesNo, "input: answer 'ok' does not fit the message box"},
      {"answer close\n", BoxButtons::YesNo, "input: answer 'close' does not fit the message box"},
      {"answer cancel\n", BoxButtons::Ok, "input: answer 'cancel' does not fit the message box"},
      {"answer yes\n", BoxButtons::OkCancel, "input: answer 'yes' does not fit the message box"},
      {"answer \"yes\"\n", BoxButtons::YesNo, "input: answer 'yes' does not fit the message box"},
      {"click\nanswer yes\n", BoxButtons::YesNo, "input: answer expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    START_OR_SKIP(StartWithInput(c.input));
    ::testing::internal::CaptureStderr();
    PlatformStop stop =
        StopOf([&] { platform->MessageBox("Q", "Sure?", c.buttons, BoxIcon::Question, true); });
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stop.exitCode, 4);
    EXPECT_EQ(stop.reason, c.reason);
    EXPECT_EQ(err.find("vrt: answered:"), std::string::npos) << err;
  }
}

// A malformed or unreadable input file ends the run at the first use that
// needs input, a message box included: no real box ever waits for nobody.
TEST_P(PlatformConformance, MalformedInputFileEndsTheRunWithCode4) {
  struct Use {
    const char* name;
    std::function<void(Platform&)> call;
  };
  const Use uses[] = {
      {"peek",
       [](Platform& p) {
         Message m;
         p.PeekMessage(m);
       }},
      {"wait for the player", [](Platform& p) { p.WaitingForPlayer(); }},
      {"message box",
       [](Platform& p) {
         p.MessageBox("確認", "終了しますか？", BoxButtons::YesNo, BoxIcon::Question, false);
       }},
  };
  for (const Use& use : uses) {
    SCOPED_TRACE(use.name);
    START_OR_SKIP(StartWithInput("click\nclik 1 2\n"));
    PlatformStop stop = StopOf([&] { use.call(*platform); });
    EXPECT_EQ(stop.exitCode, 4);
    EXPECT_EQ(stop.reason, "input: line 2: unknown event 'clik'");

    options.inputFile = (dir / "missing.txt").string();
    START_OR_SKIP(Start());
    stop = StopOf([&] { use.call(*platform); });
    EXPECT_EQ(stop.exitCode, 4);
    EXPECT_EQ(stop.reason, "input: cannot read " + options.inputFile);
  }
}

TEST_P(PlatformConformance, ShotsAndStatesGoIntoFoldersMadeAsNeeded) {
  START_OR_SKIP(StartWithInput("shot black.png\nidle\nshot sub/a.png\nstate deeper/sub/s.txt\nclick\n"));
  int calls = 0;
  platform->SetStateProvider([&] { return "pos 0.txt " + std::to_string(++calls) + "\n"; });
  platform->CreateMainWindow(0, 0, 4, 3);
  TakeMessages();  // before any frame: a black picture of the window's size
  platform->Present(TestFrame());
  platform->WaitingForPlayer();

  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  ASSERT_TRUE(ReadPng((dir / "black.png").string(), width, height, pixels));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(pixels, std::vector<Rgb>(12, Rgb{0, 0, 0}));

  ASSERT_TRUE(ReadPng((dir / "sub/a.png").string(), width, height, pixels));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(pixels, TestFramePixels());

  EXPECT_EQ(ReadFile(dir / "deeper/sub/s.txt"), "pos 0.txt 1\n");
  EXPECT_EQ(calls, 1);
}

TEST_P(PlatformConformance, EachStateLineAsksTheProviderAgain) {
  START_OR_SKIP(StartWithInput("state none.txt\nidle\nstate one.txt\nstate two.txt\nclick\n"));
  TakeMessages();  // no provider yet: the state is empty
  int calls = 0;
  platform->SetStateProvider([&] { return "stack " + std::to_string(++calls) + "\n"; });
  platform->WaitingForPlayer();
  EXPECT_EQ(ReadFile(dir / "none.txt"), "");
  EXPECT_TRUE(fs::exists(dir / "none.txt"));
  EXPECT_EQ(ReadFile(dir / "one.txt"), "stack 1\n");
  EXPECT_EQ(ReadFile(dir / "two.txt"), "stack 2\n");
}

// Headless the date starts at 2000-01-01 00:00:00 and follows the virtual
// clock; over a window it is the real local time.
TEST_P(PlatformConformance, LocalTime) {
  START_OR_SKIP(Start());
  if (GetParam().headless) {
    struct Step {
      uint32_t sleepMs;
      os::LocalTime expected;
    };
    const Step steps[] = {
        {0, {2000, 1, 1, 0, 0, 0}},
        {999, {2000, 1, 1, 0, 0, 0}},
        {1, {2000, 1, 1, 0, 0, 1}},
        {3'660'000, {2000, 1, 1, 1, 1, 1}},
        {86'400'000, {2000, 1, 2, 1, 1, 1}},
        {29u * 86'400'000, {2000, 1, 31, 1, 1, 1}},
        {30u * 86'400'000, {2000, 3, 1, 1, 1, 1}},  // 2000 is a leap year
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.sleepMs);
      platform->SleepMs(step.sleepMs);
      os::LocalTime t = platform->LocalNow();
      const os::LocalTime& e = step.expected;
      EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
                std::vector<int>({e.year, e.month, e.day, e.hour, e.minute, e.second}));
    }
    return;
  }
  const os::LocalTime t = platform->LocalNow();
  EXPECT_GE(t.year, 2020);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
  EXPECT_TRUE(t.minute >= 0 && t.minute <= 59);
  EXPECT_TRUE(t.second >= 0 && t.second <= 60);
}

// SIGINT and SIGTERM end the run as a confirmed close does, at the next call
// that can wait or loop.
TEST_P(PlatformConformance, StopSignalsEndTheRunAtTheNextWait) {
  struct Case {
    int signal;
    const char* call;
    const char* reason;
  };
  const Case cases[] = {
      {SIGINT, "peek", "ended by SIGINT"},      {SIGTERM, "sleep", "ended by SIGTERM"},
      {SIGINT, "heartbeat", "ended by SIGINT"}, {SIGTERM, "box", "ended by SIGTERM"},
      {SIGINT, "player", "ended by SIGINT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The box has its answer ready; the signal must win over it.
    START_OR_SKIP(StartWithInput("answer ok\n"));
    raise(c.signal);
    PlatformStop stop = StopOf([&] {
      const std::string call = c.call;
      Message m;
      if (call == "peek") platform->PeekMessage(m);
      if (call == "sleep") platform->SleepMs(1);
      if (call == "heartbeat") platform->Heartbeat();
      if (call == "box") platform->MessageBox("Q", "?", BoxButtons::Ok, BoxIcon::None, false);
      if (call == "player") platform->WaitingForPlayer();
    });
    EXPECT_EQ(stop.exitCode, 0);
    EXPECT_EQ(stop.reason, c.reason);
    EXPECT_TRUE(stop.closesWindow);
  }
  // A new platform starts without the old signal.
  START_OR_SKIP(Start());
  platform->SleepMs(1);
}

// A started program the tests wait on. It lets go of the test's output at
// once, so that a test runner reading that output does not wait for it to
// end.
std::unique_ptr<os::ChildProcess> StartShell(const std::string& script) {
  return os::ChildProcess::Start({"/bin/sh", "-c", "exec >/dev/null 2>&1; " + script});
}

WaitHandle HandleOf(const os::ChildProcess& child) {
  return WaitHandle{child.NotifyFd(), child.ExitFd()};
}

// A wait on a program ends when the program writes; it does not return
// before that (the program writes after a pause, and each wait may block
// for a minute).
TEST_P(PlatformConformance, WaitOnAProgramEndsWhenItWrites) {
  START_OR_SKIP(Start());
  auto child = StartShell("sleep 0.3; echo 1034 >&3; sleep 2");
  ASSERT_NE(child, nullptr);
  std::vector<uint32_t> got;
  for (int wait = 0; wait < 20 && got.empty(); ++wait) {
    platform->WaitForActivity(HandleOf(*child), 60'000);
    got = child->ReadNotifications();
  }
  EXPECT_EQ(got, std::vector<uint32_t>{msg::kExecDone});
}

// The program's exit ends the wait even while something else (here a
// program it started) keeps the notification pipe open.
TEST_P(PlatformConformance, WaitOnAProgramEndsWhenItExits) {
  START_OR_SKIP(Start());
  auto child = StartShell("(sleep 2 &); sleep 0.3");
  ASSERT_NE(child, nullptr);
  if (child->ExitFd() < 0) GTEST_SKIP() << "no pidfd here: the wait looks at the program often";
  bool exited = false;
  for (int wait = 0; wait < 20 && !exited; ++wait) {
    platform->WaitForActivity(HandleOf(*child), 60'000);
    exited = child->Exited();
  }
  EXPECT_TRUE(exited);
  EXPECT_TRUE(child->ReadNotifications().empty());
}

TEST_P(PlatformConformance, WaitOnAProgramEndsForMessagesAndTheTimer) {
  START_OR_SKIP(Start());
  auto child = StartShell("sleep 2");
  ASSERT_NE(child, nullptr);
  platform->PostMessage(Message{msg::kUser});
  platform->WaitForActivity(HandleOf(*child), 60'000);
  EXPECT_EQ(Ids(TakeMessages()), std::vector<uint32_t>{msg::kUser});

  platform->SetTimer(50);
  std::vector<Message> timers;
  for (int wait = 0; wait < 20 && timers.empty(); ++wait) {
    platform->WaitForActivity(HandleOf(*child), 60'000);
    timers = TakeTimerMessages();
  }
  EXPECT_EQ(timers.size(), 1u);
  EXPECT_FALSE(child->Exited());
}

// Headless too, the time spent waiting on a program counts against the
// limit.
TEST_P(PlatformConformance, TimeLimitEndsAWaitOnAProgram) {
  options.maxMs = 200;
  START_OR_SKIP(Start());
  auto child = StartShell("sleep 5");
  ASSERT_NE(child, nullptr);
  PlatformStop stop = StopOf([&] {
    for (int wait = 0; wait < 20; ++wait) platform->WaitForActivity(HandleOf(*child), 60'000);
  });
  EXPECT_EQ(stop.exitCode, 3);
  EXPECT_FALSE(child->Exited());
}

// A signal ends a wait on a silent program long before the program does.
TEST_P(PlatformConformance, StopSignalEndsAWaitOnAProgram) {
  START_OR_SKIP(Start());
  auto child = StartShell("sleep 5");
  ASSERT_NE(child, nullptr);
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(getpid(), SIGTERM);
  });
  PlatformStop stop = StopOf([&] {
    for (int wait = 0; wait < 3; ++wait) platform->WaitForActivity(HandleOf(*child), 60'000);
  });
  sender.join();
  EXPECT_EQ(stop.reason, "ended by SIGTERM");
  EXPECT_FALSE(child->Exited());
}

INSTANTIATE_TEST_SUITE_P(Backends, PlatformConformance, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vrt::test

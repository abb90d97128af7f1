// The window procedure's close confirmation and the pump routines.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "core/errors.h"
#include "core/pump.h"
#include "host/host.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

TEST(Window, CloseAsksAndOnlyYesEndsTheEngine) {
  GameDir dir;
  // Each close confirmation reads the next answer from this file: "no" first, then "yes".
  dir.Write("in.txt", "answer no\nanswer yes\n");
  PlatformOptions opt;
  opt.inputFile = dir.path() + "/in.txt";
  auto platform = MakeHeadlessPlatform(opt);
  Engine e(*platform);
  platform->PostMessage(Message{msg::kClose});
  // The close message counts as handled even though the game goes on.
  EXPECT_EQ(PumpMessage(e), 1);  // "no": the game goes on
  EXPECT_EQ(e.host.quitting, 0);
  EXPECT_EQ(e.input.lastMessage, msg::kClose);
  platform->PostMessage(Message{msg::kClose});
  try {
    PumpMessage(e);
    FAIL() << "closing did not end the engine";
  } catch (const EngineExit& end) {
    EXPECT_EQ(end.exitCode, 0);
    // Saying "yes" ends the engine by throwing EngineExit with code 0. quitting is set before the
    // throw.
    EXPECT_TRUE(end.viaWindowDestruction);
  }
  EXPECT_EQ(e.host.quitting, 1);
}

TEST(Window, PumpsReportWhetherAMessageWasHandled) {
  auto platform = MakeHeadlessPlatform(PlatformOptions{});
  Engine e(*platform);
  uint32_t t0 = platform->NowMs();
  EXPECT_EQ(PumpMessage(e), 0);
  // With no message waiting, PumpMessage returns 0 without moving the clock.
  EXPECT_EQ(platform->NowMs(), t0);
  EXPECT_EQ(PumpMessageOrSleep(e), 0);
  // PumpMessageOrSleep sleeps 5 ms when no message is waiting. PumpMessageSleepFirst sleeps 2 ms
  // even though a message is waiting, hence t0 + 7.
  EXPECT_EQ(platform->NowMs(), t0 + 5);
  platform->PostMessage(Message{msg::kUser});
  EXPECT_EQ(PumpMessageSleepFirst(e), 1);
  EXPECT_EQ(platform->NowMs(), t0 + 7);
  EXPECT_EQ(e.input.lastMessage, msg::kUser);
}

TEST(Window, DebugKeyOpensTheTraceOnlyForTextScripts) {
  for (bool fromText : {true, false}) {
    auto platform = MakeHeadlessPlatform(PlatformOptions{});
    Engine e(*platform);
    e.script.program.fromTextFiles = fromText;
    // The 'd' character opens the debug window only when the program came from text files.
    platform->PostMessage(Message{msg::kChar, 'd'});
    PumpMessage(e);
    EXPECT_EQ(platform->DebugWindowOpen(), fromText);
  }
}

}  // namespace
}  // namespace vrt::test

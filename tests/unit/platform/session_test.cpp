// The shared session on its own, for what no backend uses yet: dialogs
// answered from the input script. Everything else it does is run through
// both backends in platform_conformance_test.cpp.
#include "platform/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/platform_fixture.h"

namespace vrt::test {
namespace {

namespace fs = std::filesystem;

class FixedClock : public PlatformSession::Backend {
 public:
  uint32_t NowMs() override { return 1000; }
  uint64_t ElapsedMs() override { return 0; }
  Frame ShotFrame() override { return TestFrame(); }
};

TEST(PlatformSessionTest, DialogsTakeAnyAnswerAndWriteTheirLines) {
  const fs::path input = fs::temp_directory_path() / "vrt_session_dialog_input.txt";
  std::ofstream(input) << "answer 42\nanswer \"two words # kept\"\nclick\n";
  PlatformOptions options;
  options.inputFile = input.string();
  FixedClock clock;
  PlatformSession session(options, clock, false);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(session.AnswerDialog("名前の入力"), "42");
  EXPECT_EQ(session.AnswerDialog("Title"), "two words # kept");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vrt: dialog: 名前の入力\nvrt: answered: 42\n"
            "vrt: dialog: Title\nvrt: answered: two words # kept\n");

  ::testing::internal::CaptureStderr();
  PlatformStop stop = StopOf([&] { session.AnswerDialog("Again"); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(stop.exitCode, 4);
  EXPECT_EQ(stop.reason, "input: answer expected");
  fs::remove(input);
}

}  // namespace
}  // namespace vrt::test

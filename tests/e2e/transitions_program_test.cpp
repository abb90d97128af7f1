// A transition seen through the automation interface: a shot taken while
// it runs shows a frame in between, and the run ends on the new picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/platform_fixture.h"

namespace vrt::test {
namespace {

TEST(TransitionsProgram, AShotInTheMiddleOfBlindsShowsSomeColumnsOfEverySixteen) {
  GameDir game;
  // Sixteen frames of 200 ms; the shot falls about half-way through.
  game.Write("0.txt", Game("bg white,2,3200\nend\n"));
  game.Write("input.txt", "wait 2000\nshot mid.png\n");
  Process p = RunVrt(
      {"--headless", "--input", game.path() + "/input.txt", "--shots", game.path(), game.path()});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  int w = 0, h = 0;
  std::vector<Rgb> px;
  ASSERT_TRUE(ReadPng(game.path() + "/mid.png", w, h, px));
  ASSERT_EQ(w, 640);
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  int shown = 0;
  for (int x = 0; x < 16; ++x) shown += px[static_cast<size_t>(100) * w + x] == white;
  ASSERT_GT(shown, 0);
  ASSERT_LT(shown, 16);
  for (int y : {0, 100, 479})
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(px[static_cast<size_t>(y) * w + x], x % 16 < shown ? white : black)
          << x << "," << y;
}

}  // namespace
}  // namespace vrt::test

// The screen shakes and the zoom flash: every frame they present, at the
// offsets and times they are due, on a small screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "graphics/drawing.h"
#include "graphics/screen.h"
#include "support/forwarding_platform.h"
#include "support/game_fixture.h"

namespace vrt::test {
namespace {

// The screen is kept small so that ShowsShift can check every pixel of every recorded frame.
constexpr int kW = 40, kH = 30;

// The headless platform, keeping every frame presented with its time.
class RecordingPlatform : public ForwardingPlatform {
 public:
  RecordingPlatform() : ForwardingPlatform(MakeHeadlessPlatform(PlatformOptions{})) {}
  struct Shown {
    uint32_t at;
    Frame frame;
  };
  std::vector<Shown> shown;
  // Records the clock and a copy of the frame before passing it on, so the tests see every
  // presented frame in order, each with the time it was shown.
  void Present(const Frame& frame) override {
    shown.push_back({NowMs(), frame});
    ForwardingPlatform::Present(frame);
  }
};

// The screen copy's pixel (x, y) as bytes blue, green, red.
std::array<uint8_t, 3> Pattern(int x, int y) {
  // With x + 1 ≤ 40 and y + 1 ≤ 30, blue and green identify each pixel, and no pixel is black, so
  // a shifted pixel cannot be mistaken for the black border.
  return {static_cast<uint8_t>(x + 1), static_cast<uint8_t>(y + 1), 200};
}

class ShakeTest : public ::testing::Test {
 protected:
  ShakeTest() : e(platform) {
    // The size is set before EnsureDisplayImages so that the display images are created at 40 x
    // 30. Only then is the screen copy filled with Pattern.
    e.host.screenWidth = kW;
    e.host.screenHeight = kH;
    EnsureDisplayImages(e);
    Surface& copy = e.graphics.screenCopy.surface;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const auto p = Pattern(x, y);
        std::copy(p.begin(), p.end(), copy.Row(y) + 3 * x);
      }
  }

  // Whether the frame shows the screen copy moved by (dx, dy) over black.
  static ::testing::AssertionResult ShowsShift(const Frame& f, int dx, int dy) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Frames store their rows bottom-up, so screen row y sits at frame row kH - 1 - y.
        const uint8_t* p = f.pixels.data() + static_cast<size_t>(kH - 1 - y) * f.Stride() + 3 * x;
        // A shift of (dx, dy) puts copy pixel (x - dx, y - dy) at (x, y). Anything taken from
        // outside the copy must be black.
        const int sx = x - dx, sy = y - dy;
        const bool inside = sx >= 0 && sx < kW && sy >= 0 && sy < kH;
        const std::array<uint8_t, 3> want = inside ? Pattern(sx, sy) : std::array<uint8_t, 3>{};
        if (p[0] != want[0] || p[1] != want[1] || p[2] != want[2])
          return ::testing::AssertionFailure()
                 << "pixel (" << x << ", " << y << ") for shift (" << dx << ", " << dy << ")";
      }
    return ::testing::AssertionSuccess();
  }

  RecordingPlatform platform;
  Engine e;
};

// The generator rnd uses, written out: seed x 214013 + 2531011, bits 16..30.
int Next(uint32_t& seed) {
  // Unsigned arithmetic wraps modulo 2^32, and the mask keeps results in 0..32767.
  seed = seed * 214013u + 2531011u;
  return static_cast<int>((seed >> 16) & 0x7FFF);
}

TEST_F(ShakeTest, QuakeShakesOncePerFullHundredMsAtRandomOffsets) {
  struct Case {
    int32_t strength, ms;
    int shakes;
  } cases[] = {{3, 250, 2}, {2, 100, 1}, {4, 99, 0}, {1, 520, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    platform.shown.clear();
    // The engine's seed and the local seed start equal, so Next reproduces the offsets Quake
    // draws, dx before dy, each being strength times a value in -3..3.
    e.host.randSeed = 12345;
    uint32_t seed = 12345;
    const uint32_t start = platform.NowMs();
    Quake(e, c.strength, c.ms);
    ASSERT_EQ(platform.shown.size(), static_cast<size_t>(c.shakes + 1));
    for (int i = 0; i < c.shakes; ++i) {
      const int dx = c.strength * (Next(seed) % 7 - 3);
      const int dy = c.strength * (Next(seed) % 7 - 3);
      EXPECT_EQ(platform.shown[i].at - start, static_cast<uint32_t>(100 * i));
      EXPECT_TRUE(ShowsShift(platform.shown[i].frame, dx, dy));
    }
    // Afterwards the screen copy is back at (0, 0).
    EXPECT_EQ(platform.shown.back().at - start, static_cast<uint32_t>(100 * c.shakes));
    EXPECT_TRUE(ShowsShift(platform.shown.back().frame, 0, 0));
    // Quake draws two numbers per shake from the engine's shared seed and leaves the seed where
    // the local copy ended.
    EXPECT_EQ(e.host.randSeed, seed);
  }
}

TEST_F(ShakeTest, SwingsGoOutAndBackInSixteenStepsPerSwing) {
  struct Case {
    bool horizontal;
    int32_t n, ms;
    std::vector<int> offsets;
  } cases[] = {
      {true, 1, 160, {4, 8, 12, 16, 12, 8, 4, 0, -4, -8, -12, -16, -12, -8, -4, 0}},
      {false, 1, 160, {3, 6, 9, 12, 9, 6, 3, 0, -3, -6, -9, -12, -9, -6, -3, 0}},
      {true, 2, 320, {8, 16, 24, 32, 24, 16, 8, 0, -8, -16, -24, -32, -24, -16, -8, 0,
                      4, 8,  12, 16, 12, 8,  4, 0, -4, -8,  -12, -16, -12, -8,  -4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    platform.shown.clear();
    const uint32_t start = platform.NowMs();
    if (c.horizontal)
      QuakeX(e, c.n, c.ms);
    else
      QuakeY(e, c.n, c.ms);
    ASSERT_EQ(platform.shown.size(), c.offsets.size() + 1);
    // Each swing takes 16 frames, so the step is ms / (16 * n). For 160 ms and one swing that is
    // 10 ms, and for 320 ms and two swings it is also 10 ms.
    const uint32_t step = static_cast<uint32_t>(c.ms / (16 * c.n));
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(platform.shown[i].at - start, step * i);
      // Each swing goes out to its peak, back to 0, out the other way and back again, in 4 steps
      // per quarter. The peak is 16 horizontally and 12 vertically, times the swings still to
      // come, so with n = 2 the first swing peaks at 32 and the second at 16.
      EXPECT_TRUE(ShowsShift(platform.shown[i].frame, c.horizontal ? c.offsets[i] : 0,
                             c.horizontal ? 0 : c.offsets[i]));
    }
    EXPECT_TRUE(ShowsShift(platform.shown.back().frame, 0, 0));
  }
}

TEST_F(ShakeTest, ZoomFlashStretchesTheCentreAndEndsWhite) {
  // Frame 4: the centre 30 x 22 from (5, 4) over 40 x 30, every byte + 32.
  Surface& work = e.graphics.work.surface;
  ZoomFlashFrame(e.graphics.screenCopy.surface, work, 4);
  struct Probe {
    int x, y, sx, sy;
  } probes[] = {{0, 0, 5, 4}, {39, 29, 5 + 39 * 30 / 40, 4 + 29 * 22 / 30}, {20, 10, 20, 11}};
  for (const Probe& p : probes) {
    const uint8_t* got = work.Row(p.y) + 3 * p.x;
    const auto src = Pattern(p.sx, p.sy);
    EXPECT_EQ(got[0], src[0] + 32) << p.x;
    EXPECT_EQ(got[1], src[1] + 32) << p.x;
    EXPECT_EQ(got[2], 232) << p.x;
  }
  // Frame 31 adds 248: every red byte (200) is capped.
  ZoomFlashFrame(e.graphics.screenCopy.surface, work, 31);
  EXPECT_EQ(work.Row(15)[3 * 20 + 2], 255);

  platform.shown.clear();
  const uint32_t start = platform.NowMs();
  ZoomFlash(e, 270);
  // ZoomFlash(270) presents 29 frames, the 28th at exactly 270 ms. Afterwards both the screen copy
  // and the composition are white in every byte, and so is the last frame.
  ASSERT_EQ(platform.shown.size(), 29u);
  EXPECT_EQ(platform.shown[27].at - start, 270u);
  for (const Surface* s : {&e.graphics.screenCopy.surface, &e.graphics.composition.surface})
    for (uint8_t b : s->pixels) ASSERT_EQ(b, 255);
  const Frame& last = platform.shown.back().frame;
  EXPECT_EQ(last.pixels[0], 255);
  EXPECT_EQ(last.pixels[static_cast<size_t>(kH / 2) * last.Stride() + 3 * (kW / 2) + 1], 255);
}

TEST(ShakeCommands, ReadTheirArgumentsAndLeaveTheScene) {
  // The scene's dirty rectangle is not touched by any of them.
  GameRun r = RunScript(Game("quake 30,250\nquakex 1,32\nquakey 1,16\nyugami 27\nend\n"));
  // Each command must read its arguments without an error: quake, quakex and quakey with strength
  // and time, and yugami with one value.
  EXPECT_EQ(r.Error(), "no error");
  EXPECT_TRUE(r.engine->graphics.dirty.Empty());
}

}  // namespace
}  // namespace vrt::test

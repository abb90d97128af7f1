// A mouse move in a button wait: hit-testing a full 511-entry table and
// redrawing the hover change (one 40 x 30 image button off, another on),
// on an 800 x 600 screen, the window taking the changed rectangles alone.
// Reported in microseconds per move and as a
// multiple of memcpy of one 800 x 600 24-bit frame measured in the same
// run ("x_memcpy"); the goal is well under 50 us a move.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "core/engine.h"
#include "core/state/button_state.h"
#include "graphics/compose.h"
#include "graphics/screen.h"
#include "input/buttons.h"
#include "platform/platform.h"
#include "support/forwarding_platform.h"

namespace vrt {
namespace {

using bench::RandomSurface;

constexpr int kWidth = 800, kHeight = 600;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 3;

// This thread's processor time: other programs on the machine do not count.
double NowNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

double MemcpyFrameNs() {
  std::vector<uint8_t> from(kFrameBytes, 7), to(kFrameBytes);
  double best = 1e18;
  for (int i = 0; i < 200; ++i) {
    const double start = NowNs();
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    best = std::min(best, NowNs() - start);
  }
  return best;
}

// The window takes only the changed rectangle, as the window platform's
// upload does (the headless platform keeps a copy of the whole frame for
// its shots, which a move in a real window never pays).
class RectPlatform : public ForwardingPlatform {
 public:
  RectPlatform() : ForwardingPlatform(MakeHeadlessPlatform(PlatformOptions{})) {}
  void Present(const Frame& frame) override { benchmark::DoNotOptimize(frame.pixels.data()); }
  void PresentChanged(const Frame& frame, const FrameRect& changed) override {
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::DoNotOptimize(changed.w);
  }
};

// 511 image buttons of 40 x 30 in a grid of 20 columns over the screen,
// a button image of noise, the display pictures made and composed.
struct Table {
  RectPlatform platform;
  Engine e{platform};

  Table() {
    e.host.screenWidth = kWidth;
    e.host.screenHeight = kHeight;
    e.graphics.background.surface = RandomSurface(kWidth, kHeight, 1);
    EnsureDisplayImages(e);
    ComposeRect(e, nullptr);
    ShowComposed(e, PixelRect{0, 0, kWidth - 1, kHeight - 1});
    e.buttons.image.surface = RandomSurface(kWidth, kHeight, 2);
    e.buttons.image.transMode = kTransCopy;
    for (int i = 0; i < static_cast<int>(kMaxButtons); ++i) {
      const int x = (i % 20) * 40, y = (i / 20) * 23;
      AddImageButton(e, i + 1, x, y, 40, 30, x, y);
    }
  }
};

// Alternates the pointer between two buttons far down the table, so that
// every move turns one off, one on, and hit-tests the whole table first.
void BM_ButtonHoverMove(benchmark::State& state) {
  Table t;
  ButtonHover hover;
  const int points[2][2] = {{45, 5}, {125, 5}};  // early entries: the search runs long
  int turn = 0;
  double fastest = 1e18, total = 0;
  int64_t moves = 0;
  for (auto _ : state) {
    const double start = NowNs();
    MoveButtonHover(t.e, hover, points[turn][0], points[turn][1]);
    benchmark::ClobberMemory();
    const double ns = NowNs() - start;
    fastest = std::min(fastest, ns);
    total += ns;
    ++moves;
    turn ^= 1;
  }
  const double memcpyNs = MemcpyFrameNs();
  state.counters["fastest_us"] = fastest / 1000;
  state.counters["mean_us"] = total / static_cast<double>(std::max<int64_t>(moves, 1)) / 1000;
  state.counters["memcpy_us"] = memcpyNs / 1000;
  state.counters["x_memcpy"] = fastest / memcpyNs;
}
BENCHMARK(BM_ButtonHoverMove)->Unit(benchmark::kMicrosecond);

// The hit test alone over the full table, missing every entry.
void BM_ButtonHitMiss(benchmark::State& state) {
  Table t;
  for (auto _ : state) benchmark::DoNotOptimize(HitButton(t.e, 799, 599));
}
BENCHMARK(BM_ButtonHitMiss)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vrt

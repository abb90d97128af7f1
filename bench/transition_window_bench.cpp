// Transitions in a real window: each built-in type runs for 1000 ms over a
// 640 x 480 window and reports the frames the window was given and the
// time it really took (counters "frames" and "ms"). Needs a display; run it
// on an Xvfb server:
//
//   xvfb-run -a build-release/vrt_bench --benchmark_filter=TransitionInWindow
//
// Without a display the benchmark reports that it could not make a window.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/engine.h"
#include "graphics/decoders.h"
#include "graphics/graphics.h"
#include "graphics/transition.h"
#include "support/forwarding_platform.h"

namespace vrt {
namespace {

class CountingPlatform : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  void Present(const Frame& frame) override {
    ++frames;
    ForwardingPlatform::Present(frame);
  }
  int frames = 0;
};

std::string MaskBmp() {
  Surface s = bench::RandomSurface(32, 32, 9);
  const std::vector<uint8_t> bytes = EncodeBmp(s);
  return {bytes.begin(), bytes.end()};
}

void BM_TransitionInWindow(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  std::unique_ptr<Platform> sdl = MakeSdlPlatform(PlatformOptions{});
  if (!sdl) {
    state.SkipWithError("no window can be made here");
    return;
  }
  bench::TempGameDir dir("vrt-transition-window");
  dir.Write("mask.bmp", MaskBmp());
  bench::InDir here(dir.path());
  CountingPlatform platform(std::move(sdl));
  Engine e(platform);
  e.host.screenWidth = 640;
  e.host.screenHeight = 480;
  platform.CreateMainWindow(0, 0, 640, 480);
  platform.ShowMainWindow();
  StartGraphicsCycle(e);
  ResetGraphicsSession(e);
  e.graphics.screenCopy.surface = bench::RandomSurface(640, 480, 1);
  e.graphics.composition.surface = bench::RandomSurface(640, 480, 2);
  int frames = 0;
  uint32_t ms = 0;
  for (auto _ : state) {
    platform.frames = 0;
    const uint32_t start = platform.NowMs();
    ShowRect(e, type, 1000, "mask.bmp", nullptr);
    ms = platform.NowMs() - start;
    frames = platform.frames;
  }
  state.counters["frames"] = frames;
  state.counters["ms"] = ms;
}
BENCHMARK(BM_TransitionInWindow)
    ->DenseRange(2, 18)
    ->Arg(90)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrt

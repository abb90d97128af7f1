// Transition frames at 800 x 600: one crossfade frame (half of the bytes
// blended through the multiply table) and one soft-mask-wipe frame, against
// memcpy of the frame's bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "graphics/transition.h"

namespace vrt {
namespace {

using bench::RandomSurface;

constexpr int kWidth = 800, kHeight = 600;
constexpr size_t kBytes = size_t{kWidth} * kHeight * 3;

// Baseline: the bytes of one 800 x 600 24-bit frame.
void BM_TransitionMemcpyFrame(benchmark::State& state) {
  std::vector<uint8_t> from(kBytes, 7), to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_TransitionMemcpyFrame);

// One crossfade frame over the whole screen; the level and the first byte
// change from frame to frame as in a running crossfade.
void BM_CrossfadeFrame(benchmark::State& state) {
  const Surface next = RandomSurface(kWidth, kHeight, 1), old = RandomSurface(kWidth, kHeight, 2);
  Surface work = old;
  int level = 1, first = 1;
  for (auto _ : state) {
    CrossfadeBytes(work.pixels.data(), next.pixels.data(), old.pixels.data(), work.pixels.size(),
                   first, level);
    first ^= 1;
    level = level % 254 + 1;
    benchmark::DoNotOptimize(work.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_CrossfadeFrame);

// One soft-mask-wipe frame over the whole screen, at a level where every
// pixel of a noise mask is still fading (none done yet).
void BM_SoftMaskFrame(benchmark::State& state) {
  const Surface next = RandomSurface(kWidth, kHeight, 1), old = RandomSurface(kWidth, kHeight, 2);
  Surface mask = RandomSurface(kWidth, kHeight, 3);
  for (uint8_t& b : mask.pixels) b = static_cast<uint8_t>(b & 0x7F);
  Surface dest = old;
  std::vector<uint8_t> done(size_t{kWidth} * kHeight, 0);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y)
      SoftMaskRow(dest.Row(y), next.Row(y), old.Row(y), mask.Row(y),
                  done.data() + size_t{kWidth} * y, kWidth, 200);
    benchmark::DoNotOptimize(dest.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_SoftMaskFrame);

}  // namespace
}  // namespace vrt

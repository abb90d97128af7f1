// Sprite blits: an 800 x 600 sprite in copy mode, with a whole-image alpha,
// keyed and in alpha mode onto an 800 x 600 picture, against memcpy of the
// same bytes; a 256 x 256 rotating sprite (turned, enlarged) against
// copying its bytes; the colour effects over the whole screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench_support.h"
#include "graphics/blit.h"

namespace vrt {
namespace {

using bench::RandomSurface;

constexpr int kWidth = 800, kHeight = 600;

void MemcpyBytes(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Baseline: the bytes of one 800 x 600 24-bit picture.
void BM_MemcpyScreen(benchmark::State& state) {
  MemcpyBytes(state, size_t{kWidth} * kHeight * 3);
}
BENCHMARK(BM_MemcpyScreen);

// Args: transparency mode, alpha (-1 opaque), and for mode 1 whether the
// mask holds only 0 and 255 (as drawn masks mostly do) instead of noise.
void BM_BlitSprite(benchmark::State& state) {
  const int32_t mode = static_cast<int32_t>(state.range(0));
  SpriteImage image;
  image.surface = RandomSurface(mode == kTransAlpha ? 2 * kWidth : kWidth, kHeight, 1);
  image.transMode = mode;
  image.alpha = static_cast<int32_t>(state.range(1));
  image.keyB = image.keyG = image.keyR = 0x80;
  if (mode == kTransAlpha && state.range(2))
    for (int y = 0; y < kHeight; ++y)
      for (int x = kWidth; x < 2 * kWidth; ++x) image.surface.Row(y)[3 * x] = x % 3 ? 0 : 255;
  Surface dest = RandomSurface(kWidth, kHeight, 2);
  for (auto _ : state) {
    BlitSprite(image, dest, nullptr, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(dest.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_BlitSprite)
    ->Args({kTransCopy, -1, 0})
    ->Args({kTransCopy, 128, 0})
    ->Args({kTransKey, -1, 0})
    ->Args({kTransAlpha, -1, 0})
    ->Args({kTransAlpha, -1, 1})
    ->Args({kTransAlpha, 128, 0});

// Baseline: the bytes of the 256 x 256 sprite.
void BM_MemcpyRotatedSource(benchmark::State& state) {
  MemcpyBytes(state, size_t{256} * 256 * 3);
}
BENCHMARK(BM_MemcpyRotatedSource);

// Args: rotation, scale percent, transparency mode.
void BM_BlitRotated(benchmark::State& state) {
  const int32_t mode = static_cast<int32_t>(state.range(2));
  SpriteImage image;
  image.surface = RandomSurface(mode == kTransAlpha ? 512 : 256, 256, 3);
  image.transMode = mode;
  image.alpha = 255;
  Surface dest = RandomSurface(kWidth, kHeight, 4);
  const int rotation = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
  for (auto _ : state) {
    BlitRotated(image, dest, kWidth / 2, kHeight / 2, scale, scale, rotation, kOpNormal);
    benchmark::DoNotOptimize(dest.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlitRotated)
    ->Args({0, 100, kTransCopy})
    ->Args({30, 100, kTransCopy})
    ->Args({30, 100, kTransAlpha})
    ->Args({30, 200, kTransCopy});

void BM_ColourEffects(benchmark::State& state) {
  Surface dest = RandomSurface(kWidth, kHeight, 5);
  ColourEffects effects;
  effects.negative = 1;
  effects.monochrome = true;
  effects.monoR = 255, effects.monoG = 200, effects.monoB = 128;
  for (auto _ : state) {
    ApplyColourEffects(dest, PixelRect{0, 0, kWidth - 1, kHeight - 1}, effects);
    benchmark::DoNotOptimize(dest.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_ColourEffects);

}  // namespace
}  // namespace vrt

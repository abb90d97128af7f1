// The transitions that blend or rebuild pixels: the crossfade, the two
// mask wipes and the two mosaics. Blends go through the multiply table.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "graphics/image_load.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "graphics/transition.h"
#include "graphics/transition_run.h"

namespace vrt {
namespace {

// The platform's timer resolution. A system whose timer ticks coarser than
// 9 ms reports a frame of exactly one tick where less time passed, and the
// crossfade counts such a frame as 5 ms; our timer ticks every
// millisecond, so that correction never applies.
constexpr int64_t kTimerMinimumPeriodMs = 1;

bool WholeScreen(const TransitionRun& run) {
  return run.r.x1 == 0 && run.r.y1 == 0 && run.r.x2 == run.width - 1 && run.r.y2 == run.height - 1;
}

// The level step of a time-driven frame: elapsed x scale / duration; a step
// of 0 becomes 1 once the frame has lasted duration / scale ms.
int64_t LevelStep(TransitionRun& run, uint32_t start, int64_t elapsed, int scale) {
  const int64_t d = run.duration;
  int64_t step = d > 0 ? elapsed * scale / d : scale;
  if (step == 0) {
    run.SleepRest(start, d / scale);
    step = 1;
  }
  return step;
}

}  // namespace

namespace {

// x / 255 for x = i x j (i, j bytes: at most 65025), exactly the multiply
// table's entry, as the high half of a 16-bit product and a shift (x x
// 32897 / 2^23 is exact over that range), which vector units do in two
// steps.
inline uint16_t Div255(uint16_t x) {
  const auto high = static_cast<uint16_t>((uint32_t{x} * 32897u) >> 16);
  return static_cast<uint16_t>(high >> 7);
}

// The crossfade over byte pairs: the byte at `kShift` / 8 of each pair (0 the
// first, 8 the second) is blended, the other kept. The same values as the
// multiply table gives, computed so that the compiler can work on many pairs
// at once instead of looking each byte up.
// On x86-64 the pair loop is also built for AVX2, chosen at load time when
// the processor has it (twice the pairs a step).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VRT_PAIR_LOOP_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VRT_PAIR_LOOP_CLONES
#endif

template <int kShift>
VRT_PAIR_LOOP_CLONES void CrossfadePairs(uint8_t* __restrict work, const uint8_t* __restrict next,
                                         const uint8_t* __restrict old, size_t pairs, int level) {
  const auto byNew = static_cast<uint16_t>(level), byOld = static_cast<uint16_t>(255 - level);
  constexpr uint16_t kKeep = kShift == 0 ? 0xFF00 : 0x00FF;
  for (size_t i = 0; i < pairs; ++i) {
    uint16_t n, o, w;
    std::memcpy(&n, next + 2 * i, 2);
    std::memcpy(&o, old + 2 * i, 2);
    std::memcpy(&w, work + 2 * i, 2);
    const auto a = static_cast<uint16_t>(((n >> kShift) & 0xFF) * byNew);
    const auto b = static_cast<uint16_t>(((o >> kShift) & 0xFF) * byOld);
    const auto v = static_cast<uint16_t>(Div255(a) + Div255(b));
    w = static_cast<uint16_t>((w & kKeep) | static_cast<uint16_t>(v << kShift));
    std::memcpy(work + 2 * i, &w, 2);
  }
}

}  // namespace

void CrossfadeBytes(uint8_t* work, const uint8_t* next, const uint8_t* old, size_t bytes, int first,
                    int level) {
  // Pairs are read as little-endian words: the first byte is the low one.
  static_assert(std::endian::native == std::endian::little);
  if (first == 0) {
    CrossfadePairs<0>(work, next, old, bytes / 2, level);
    // An odd last byte is a changing one too.
    if (bytes % 2 != 0) {
      const size_t i = bytes - 1;
      work[i] = static_cast<uint8_t>(Multiply(next[i], level) + Multiply(old[i], 255 - level));
    }
  } else {
    CrossfadePairs<8>(work, next, old, bytes / 2, level);
  }
}

void SoftMaskRow(uint8_t* dest, const uint8_t* next, const uint8_t* old, const uint8_t* mask,
                 uint8_t* done, int count, int level) {
  const uint8_t* table = MultiplyTable();
  for (int x = 0; x < count; ++x) {
    if (done[x] != 0) continue;
    const int k = level - mask[3 * x];
    if (k < 0) continue;
    uint8_t* d = dest + 3 * x;
    const uint8_t* n = next + 3 * x;
    if (k > 254) {
      d[0] = n[0];
      d[1] = n[1];
      d[2] = n[2];
      done[x] = 1;
      continue;
    }
    const uint8_t* o = old + 3 * x;
    const uint8_t* byNew = table + (k << 8);
    const uint8_t* byOld = table + ((255 - k) << 8);
    d[0] = static_cast<uint8_t>(byNew[n[0]] + byOld[o[0]]);
    d[1] = static_cast<uint8_t>(byNew[n[1]] + byOld[o[1]]);
    d[2] = static_cast<uint8_t>(byNew[n[2]] + byOld[o[2]]);
  }
}

// 10: the work picture starts as the old picture; each frame blends half
// of the rectangle's bytes at level L, the other half at the next frame.
void RunCrossfade(TransitionRun& run) {
  run.work.pixels = run.copy.pixels;
  const bool whole = WholeScreen(run);
  const size_t rowOffset = 3 * static_cast<size_t>(run.r.x1);
  const size_t rowBytes = 3 * static_cast<size_t>(run.r.x2 - run.r.x1 + 1);
  int first = 1;
  int64_t level = 1;
  for (;;) {
    const uint32_t start = run.Now();
    const int l = static_cast<int>(level);
    if (whole) {
      CrossfadeBytes(run.work.pixels.data(), run.next.pixels.data(), run.copy.pixels.data(),
                     run.work.pixels.size(), first, l);
    } else {
      for (int y = run.r.y1; y <= run.r.y2; ++y)
        CrossfadeBytes(run.work.Row(y) + rowOffset, run.next.Row(y) + rowOffset,
                       run.copy.Row(y) + rowOffset, rowBytes, first, l);
    }
    first ^= 1;
    PaintWindowFrom(run.e, run.work, run.r);
    if (!run.Messages() || level == 255) return;
    int64_t elapsed = run.Elapsed(start);
    if (kTimerMinimumPeriodMs > 9 && elapsed == kTimerMinimumPeriodMs) elapsed = 5;
    level = std::min<int64_t>(255, level + LevelStep(run, start, elapsed, 256));
  }
}

namespace {

// Builds the mask picture and tiles it over the work picture from the
// top-left corner; the blue byte of each pixel is its mask value.
void TileMask(TransitionRun& run, std::string_view image) {
  SpriteImage mask;
  LoadImageJpegMode(run.e, mask, image);
  mask.transMode = kTransCopy;
  mask.alpha = -1;
  FillBlack(run.work);
  const int w = mask.VisibleCellWidth(), h = mask.surface.Height();
  if (!mask.Loaded() || w <= 0 || h <= 0) return;
  for (int y = 0; y < run.height; y += h)
    for (int x = 0; x < run.width; x += w)
      BlitSprite(mask, run.work, nullptr, x, y, run.width, run.height);
}

}  // namespace

// 15: each frame every pixel whose mask value is at most T takes the new
// picture (its mask value then 255, so it is taken once); pixels of mask
// 255 come with the epilogue.
void RunMaskWipe(TransitionRun& run, std::string_view image) {
  TileMask(run, image);
  const int64_t per = std::max<int64_t>(1, run.duration / 256);
  int64_t threshold = 1;
  while (threshold < 255) {
    const uint32_t start = run.Now();
    for (int y = run.r.y1; y <= run.r.y2; ++y) {
      uint8_t* mask = run.work.Row(y);
      uint8_t* dest = run.copy.Row(y);
      const uint8_t* src = run.next.Row(y);
      for (int x = run.r.x1; x <= run.r.x2; ++x) {
        if (mask[3 * x] > threshold) continue;
        std::memcpy(dest + 3 * x, src + 3 * x, 3);
        mask[3 * x] = 255;
      }
    }
    PaintWindow(run.e, run.r);
    if (!run.Messages()) return;
    int64_t step = run.Elapsed(start) / per;
    if (step == 0) {
      run.SleepRest(start, run.duration / 256);
      step = 1;
    }
    threshold += step;
  }
}

// 18: level L runs from 1 past 511; a pixel fades in over the 255 levels
// above its mask value and is then done.
void RunSoftMaskWipe(TransitionRun& run, std::string_view image) {
  TileMask(run, image);
  const std::vector<uint8_t> old = run.copy.pixels;
  const int64_t stride = run.copy.Stride();
  std::vector<uint8_t> done(static_cast<size_t>(run.width) * run.height, 0);
  const int count = run.r.x2 - run.r.x1 + 1;
  int64_t level = 1;
  while (level <= 511) {
    const uint32_t start = run.Now();
    for (int y = run.r.y1; y <= run.r.y2; ++y) {
      const size_t offset = static_cast<size_t>(stride * (run.height - 1 - y)) + 3 * run.r.x1;
      SoftMaskRow(run.copy.Row(y) + 3 * run.r.x1, run.next.Row(y) + 3 * run.r.x1,
                  old.data() + offset, run.work.Row(y) + 3 * run.r.x1,
                  done.data() + static_cast<size_t>(y) * run.width + run.r.x1, count,
                  static_cast<int>(level));
    }
    PaintWindow(run.e, run.r);
    if (!run.Messages()) return;
    level += LevelStep(run, start, run.Elapsed(start), 512);
  }
}

namespace {

// Fills `dest` with s x s blocks laid from the bottom-left corner, each the
// colour of its bottom-left pixel in `src`.
void FillBlocks(const Surface& src, Surface& dest, int width, int height, int s) {
  for (int bottom = height - 1; bottom >= 0; bottom -= s) {
    const int top = std::max(0, bottom - s + 1);
    const uint8_t* from = src.Row(bottom);
    for (int x0 = 0; x0 < width; x0 += s) {
      uint8_t colour[3];
      std::memcpy(colour, from + 3 * x0, 3);
      const int x1 = std::min(width, x0 + s);
      for (int y = top; y <= bottom; ++y) {
        uint8_t* row = dest.Row(y);
        for (int x = x0; x < x1; ++x) std::memcpy(row + 3 * x, colour, 3);
      }
    }
  }
}

constexpr int kBlockSizes[] = {5, 10, 20, 40, 80, 160};

}  // namespace

// 16: the old picture in blocks growing from 5 to 160 pixels (to 80, each
// frame twice as long, on screens narrower than 640).
void RunMosaicOut(TransitionRun& run) {
  const bool narrow = run.width < 640;
  const int64_t share = int64_t{run.duration} / 10 * (narrow ? 2 : 1);
  run.work.pixels = run.copy.pixels;
  for (int s : kBlockSizes) {
    if (narrow && s > 80) break;
    const uint32_t start = run.Now();
    FillBlocks(run.work, run.work, run.width, run.height, s);
    PaintWindowFrom(run.e, run.work, run.screen);
    if (!run.EndFrame(start, share)) return;
  }
}

// 17: the new picture in blocks shrinking from 160 (80) to 5 pixels.
void RunMosaicIn(TransitionRun& run) {
  const bool narrow = run.width < 640;
  const int64_t share = int64_t{run.duration} / 10 * (narrow ? 2 : 1);
  for (auto it = std::rbegin(kBlockSizes); it != std::rend(kBlockSizes); ++it) {
    if (narrow && *it > 80) continue;
    const uint32_t start = run.Now();
    FillBlocks(run.next, run.work, run.width, run.height, *it);
    PaintWindowFrom(run.e, run.work, run.screen);
    if (!run.EndFrame(start, share)) return;
  }
}

}  // namespace vrt

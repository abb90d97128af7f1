// Composing the screen: a full 800 x 600 screen rebuilt from a background
// and 20 full-screen sprites (mask sprites opaque and at alpha 128, copy
// sprites), each reported as a multiple of memcpy of one 800 x 600 24-bit
// frame measured in the same run ("x_memcpy", and "layer_x_memcpy" for one
// of the 20 layers); the rotating blit of a 400 x 400 sprite at 37 degrees
// and 150 % in nanoseconds per pixel of its box; the memory that 1000 loaded
// sprites and 256 rotating sprites hold against their pixel bytes; and the
// allocations made while composing a frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/engine.h"
#include "core/errors.h"
#include "graphics/compose.h"
#include "host/interpreter.h"
#include "platform/platform.h"
#include "script/script_files.h"
#include "support/picture_writer.h"

// Every allocation of the program is counted, so that a benchmark can tell
// how many a piece of work made. The library's operator delete frees what
// this takes from malloc.
namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

// Kept out of line: inlined, its malloc would look mismatched with delete.
[[gnu::noinline]] void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

namespace vrt {
namespace {

using bench::RandomSurface;

constexpr int kWidth = 800, kHeight = 600, kLayers = 20;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 3;

// Time is this thread's processor time: the machine may be shared, and
// time another program takes is not the work's.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
  }
};

double NsSince(double start) {
  return Clock::now() - start;
}

// The fastest of many copies of one frame: the yardstick of the ratios.
double MemcpyFrameNs() {
  std::vector<uint8_t> from(kFrameBytes, 7), to(kFrameBytes);
  double best = 1e18;
  for (int i = 0; i < 200; ++i) {
    const double start = Clock::now();
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    best = std::min(best, NsSince(start));
  }
  return best;
}

// An engine on the headless platform with an 800 x 600 screen, a background
// and `layers` full-screen sprites of the transparency mode and alpha (mask
// sprites carry a mask of noise: no stretch is fully on or off).
struct Scene {
  std::unique_ptr<Platform> platform = MakeHeadlessPlatform(PlatformOptions{});
  Engine e{*platform};

  Scene(int layers, int32_t mode, int32_t alpha) {
    e.host.screenWidth = kWidth;
    e.host.screenHeight = kHeight;
    e.graphics.background.surface = RandomSurface(kWidth, kHeight, 1);
    for (int n = 0; n < layers; ++n) {
      Sprite& s = e.graphics.sprites[static_cast<size_t>(n)];
      s.tag = "layer";
      s.visible = 1;
      s.image.transMode = mode;
      s.image.alpha = alpha;
      s.image.surface =
          RandomSurface(mode == kTransAlpha ? 2 * kWidth : kWidth, kHeight, 10 + uint32_t(n));
    }
  }
};

// Ratios of the fastest frame to the fastest copy of a frame (the fastest
// of each is the one least disturbed by other programs sharing the caches).
void ReportAgainstMemcpy(benchmark::State& state, double fastestNs, int layers) {
  const double memcpyNs = MemcpyFrameNs();
  state.counters["memcpy_us"] = memcpyNs / 1000;
  state.counters["fastest_us"] = fastestNs / 1000;
  state.counters["x_memcpy"] = fastestNs / memcpyNs;
  state.counters["layer_x_memcpy"] = fastestNs / layers / memcpyNs;
}

// Args: transparency mode, alpha (-1 opaque).
void BM_ComposeScreen(benchmark::State& state) {
  Scene scene(kLayers, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  ComposeRect(scene.e, nullptr);
  double fastest = 1e18;
  for (auto _ : state) {
    const double start = Clock::now();
    ComposeRect(scene.e, nullptr);
    benchmark::DoNotOptimize(scene.e.graphics.composition.surface.pixels.data());
    benchmark::ClobberMemory();
    fastest = std::min(fastest, NsSince(start));
  }
  ReportAgainstMemcpy(state, fastest, kLayers);
}
BENCHMARK(BM_ComposeScreen)
    ->Args({kTransAlpha, -1})
    ->Args({kTransAlpha, 128})
    ->Args({kTransCopy, -1})
    ->Unit(benchmark::kMicrosecond);

// Args: transparency mode. Reports nanoseconds per pixel of the box the
// sprite may cover (clipped to the picture), for the fastest run.
void BM_BlitRotatedBox(benchmark::State& state) {
  constexpr int kSide = 400, kScale = 150, kRotation = 37;
  const int32_t mode = static_cast<int32_t>(state.range(0));
  SpriteImage image;
  image.surface = RandomSurface(mode == kTransAlpha ? 2 * kSide : kSide, kSide, 3);
  image.transMode = mode;
  image.alpha = 255;
  Surface dest = RandomSurface(kWidth, kHeight, 4);
  const int cx = kWidth / 2, cy = kHeight / 2;
  const double across = kSide * kScale * 0.01;
  const auto radius = static_cast<int64_t>(std::sqrt(2 * across * across) * 0.5);
  const int64_t boxWidth =
      std::min<int64_t>(cx + radius, kWidth) - std::max<int64_t>(cx - radius, 0);
  const int64_t boxHeight =
      std::min<int64_t>(cy + radius, kHeight) - std::max<int64_t>(cy - radius, 0);
  double fastest = 1e18;
  for (auto _ : state) {
    const double start = Clock::now();
    BlitRotated(image, dest, cx, cy, kScale, kScale, kRotation, kOpNormal);
    benchmark::DoNotOptimize(dest.pixels.data());
    benchmark::ClobberMemory();
    fastest = std::min(fastest, NsSince(start));
  }
  const double pixels = static_cast<double>(boxWidth * boxHeight);
  state.counters["box_pixels"] = pixels;
  state.counters["ns_per_pixel"] = fastest / pixels;
}
BENCHMARK(BM_BlitRotatedBox)->Arg(kTransCopy)->Arg(kTransAlpha)->Unit(benchmark::kMicrosecond);

// The allocations made by composing whole frames of a scene with every kind
// of layer: mask, keyed and copy sprites, standing images, rotating sprites
// and the colour effects. The first frame may size what it keeps.
void BM_ComposeFrameAllocations(benchmark::State& state) {
  Scene scene(6, kTransAlpha, 128);
  GraphicsState& g = scene.e.graphics;
  const int32_t modes[] = {kTransAlpha, kTransLeftUp, kTransKey, kTransCopy, kTransRightUp};
  for (int n = 0; n < 5; ++n) {
    Sprite& s = g.sprites[static_cast<size_t>(600 + n)];
    s.tag = "behind";
    s.visible = 1;
    s.x = 37 * n - 50, s.y = 11 * n - 20;
    s.image.transMode = modes[n];
    s.image.alpha = n % 2 ? -1 : 90;
    s.image.surface = RandomSurface(333, 251, 40 + uint32_t(n));
  }
  for (StandingImage& slot : g.standing) {
    slot.tag = "standing";
    slot.x = 100, slot.y = 50;
    slot.image.transMode = kTransAlpha;
    slot.image.surface = RandomSurface(400, 500, 50);
  }
  for (int n = 0; n < 4; ++n) {
    RotatingSprite& r = g.rotating[static_cast<size_t>(n)];
    r.tag = "turning";
    r.visible = 1;
    r.cx = 200 * n + 100, r.cy = 300;
    r.xScale = 80 + 40 * n, r.yScale = 120;
    r.rotation = 25 * n;
    r.op = n % 3;
    r.image.transMode = n % 2 ? kTransAlpha : kTransLeftUp;
    r.image.alpha = 200;
    r.image.surface = RandomSurface(n % 2 ? 256 : 128, 128, 60 + uint32_t(n));
  }
  g.scene.negative = 1;
  g.scene.monochrome = true;
  g.scene.monoR = 255, g.scene.monoG = 200, g.scene.monoB = 100;
  ComposeRect(scene.e, nullptr);
  const PixelRect part{123, 45, 678, 456};
  uint64_t made = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    ComposeRect(scene.e, nullptr);
    ComposeRect(scene.e, &part);
    made += allocations.load(std::memory_order_relaxed) - before;
    frames += 2;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(made) / static_cast<double>(frames);
  if (made != 0) state.SkipWithError("composing a frame allocated memory");
}
BENCHMARK(BM_ComposeFrameAllocations)->Unit(benchmark::kMillisecond);

// ---- Memory of loaded sprites ----

constexpr int kSprites = 1000, kRotating = 256, kSpriteSide = 64;

// This process's resident memory and its peak, in bytes, from
// /proc/self/status.
struct Resident {
  double now = 0, peak = 0;
};
Resident ReadResident() {
  std::ifstream status("/proc/self/status");
  Resident r;
  std::string key;
  while (status >> key) {
    double kb = 0;
    if (key == "VmRSS:" && status >> kb) r.now = kb * 1024;
    if (key == "VmHWM:" && status >> kb) r.peak = kb * 1024;
  }
  return r;
}

// A 64 x 64 JPEG of a few colours in blocks, different for each seed.
std::vector<uint8_t> SpriteJpeg(uint32_t seed) {
  std::mt19937 rng(seed);
  uint8_t colours[4][3];
  for (auto& c : colours)
    for (uint8_t& b : c) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> rgb;
  for (int y = 0; y < kSpriteSide; ++y)
    for (int x = 0; x < kSpriteSide; ++x) {
      const uint8_t* c = colours[(x / 16 + y / 16) % 4];
      rgb.insert(rgb.end(), c, c + 3);
    }
  return test::EncodeJpeg(rgb, kSpriteSide, kSpriteSide, 3, false);
}

// Runs a script in `dir` to its end on a headless engine that stays alive
// until `measure` has looked at the process.
template <class Measure>
void RunAndMeasure(const bench::TempGameDir& dir, const std::string& body, Measure measure) {
  dir.Write("0.txt", "*define\ngame\n*start\n" + body + "end\n");
  bench::InDir in(dir.path());
  auto platform = MakeHeadlessPlatform({});
  Engine e(*platform);
  LoadScript(e);
  BuildLabelTable(e);
  GotoLabel(e, "start");
  // Linux: the peak starts again from the present resident memory.
  std::ofstream("/proc/self/clear_refs") << "5";
  const Resident before = ReadResident();
  try {
    RunInterpreter(e, false);
  } catch (const EngineExit&) {
  } catch (const ScriptError& error) {
    std::fprintf(stderr, "%s: %s\n", error.caption.c_str(), error.text.c_str());
    throw;
  }
  measure(before, ReadResident(), e);
}

// 1000 sprites (lsp) and 256 rotating sprites (lsp2) of 64 x 64, each from
// its own file, loaded by the script commands: the resident memory they add
// to an empty scene, against the bytes of their pixels. Runs once.
void BM_SpriteMemory(benchmark::State& state) {
  bench::TempGameDir dir("vrt-sprite-memory");
  std::string body;
  for (int n = 0; n < kSprites + kRotating; ++n) {
    const std::string file = "s" + std::to_string(n) + ".jpg";
    const std::vector<uint8_t> jpeg = SpriteJpeg(static_cast<uint32_t>(n));
    dir.Write(file, std::string(jpeg.begin(), jpeg.end()));
    if (n < kSprites)
      body += "lsp " + std::to_string(n) + ",\"" + file + "\",0,0\n";
    else
      body += "lsp2 " + std::to_string(n - kSprites) + ",\"" + file + "\",100,100,100,100,30\n";
  }
  // 24-bit rows of 64 pixels are 192 bytes, a multiple of 4: no padding.
  const double pixelBytes = double{kSprites + kRotating} * kSpriteSide * kSpriteSide * 3;
  for (auto _ : state) {
    // The same engine and script text with nothing loaded first, so that
    // what the engine itself holds is out of the comparison.
    double emptyGrowth = 0;
    RunAndMeasure(dir, "", [&](const Resident& before, const Resident& after, const Engine&) {
      emptyGrowth = after.now - before.now;
    });
    RunAndMeasure(dir, body, [&](const Resident& before, const Resident& after, const Engine& e) {
      int loaded = 0;
      for (const Sprite& s : e.graphics.sprites) loaded += s.image.Loaded() ? 1 : 0;
      for (const RotatingSprite& r : e.graphics.rotating) loaded += r.image.Loaded() ? 1 : 0;
      if (loaded != kSprites + kRotating) state.SkipWithError("not every sprite was loaded");
      const double growth = after.now - before.now - emptyGrowth;
      state.counters["pixel_MB"] = pixelBytes / 1e6;
      state.counters["resident_MB"] = growth / 1e6;
      state.counters["resident_ratio"] = growth / pixelBytes;
      state.counters["peak_MB"] = (after.peak - before.peak) / 1e6;
    });
  }
}
BENCHMARK(BM_SpriteMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrt

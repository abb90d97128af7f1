// The text log viewer on a log of 100 full pages in the default window
// (23 x 16 cells of 26 x 26 on a 640 x 480 screen): opening it (the window
// recomposed, the newest page laid out and drawn, shown) and one page turn,
// against copying the screen's bytes with memcpy. state.range(0) 1 empties
// the glyph cache before each round.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "platform/platform.h"
#include "text/lookback.h"
#include "text/text_owners.h"
#include "text/text_window.h"

namespace vrt {
namespace {

constexpr int kPages = 100, kCellsPerPage = 23 * 16;

// A pool of kanji the pages draw their characters from, a few hundred
// distinct ones as in a story.
std::vector<std::string> Pool() {
  std::vector<std::string> cells;
  for (int lead = 0x88; cells.size() < 600; ++lead)
    for (int trail = 0x40; trail <= 0xFC && cells.size() < 600; ++trail) {
      if (trail == 0x7F || (lead == 0x88 && trail < 0x9F)) continue;
      cells.push_back({char(lead), char(trail)});
    }
  return cells;
}

struct LoggedEngine {
  std::unique_ptr<Platform> platform = MakeHeadlessPlatform(PlatformOptions{});
  Engine e{*platform};

  LoggedEngine() {
    StartGraphicsCycle(e);
    ResetGraphicsSession(e);
    ResetTextSession(e);
    e.text.windowShown = 1;
    e.text.log.maxPages = kPages;
    const std::vector<std::string> pool = Pool();
    for (int p = 0; p < kPages; ++p) {
      std::string page;
      for (int k = 0; k < kCellsPerPage; ++k) page += pool[size_t(p * 37 + k * 7) % pool.size()];
      e.text.log.pages.push_back(page);
      e.text.log.tags.emplace_back();
    }
  }
};

// Baseline: the bytes of the 640 x 480 screen picture.
void BM_MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> from(640 * 480 * 3, 7), to(640 * 480 * 3);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyScreen)->Unit(benchmark::kMicrosecond);

// Opening: the page's text layer set aside, the newest page shown, and the
// layer given back when the view goes (Close's recomposition of the whole
// screen is not part of it).
void BM_LookbackOpen(benchmark::State& state) {
  LoggedEngine le;
  const bool cold = state.range(0) != 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      TextOwnersOf(le.e).glyphs.Clear();
      state.ResumeTiming();
    }
    LookbackView view(le.e);
    view.ShowPage(1);
    benchmark::DoNotOptimize(le.e.graphics.composition.surface.pixels.data());
  }
}
BENCHMARK(BM_LookbackOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);  // warm, cold

// One page turn in an open viewer: the window recomposed without text and
// the next page drawn and shown at once.
void BM_LookbackTurn(benchmark::State& state) {
  LoggedEngine le;
  LookbackView view(le.e);
  view.ShowPage(1);
  const bool cold = state.range(0) != 0;
  int page = 1;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      TextOwnersOf(le.e).glyphs.Clear();
      state.ResumeTiming();
    }
    page = page == 1 ? 2 : 1;
    view.ShowPage(page);
    benchmark::DoNotOptimize(le.e.graphics.composition.surface.pixels.data());
  }
}
BENCHMARK(BM_LookbackTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);  // warm, cold

}  // namespace
}  // namespace vrt

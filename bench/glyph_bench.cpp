// Glyph rendering: the blend of one 24 x 24 glyph against copying the same
// bytes with memcpy, the smoothed glyph (two draws at 72 pixels and the
// down-sampling) against copying its scratch, a whole text image, and a
// full page of the text window (23 x 16 cells of 26 x 26, bold, with the
// default shadow) rendered into the back buffer, the text layer and the
// coverage map with the cache warm and emptied before every page, against
// copying the page's cells of those three pictures.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/engine.h"
#include "graphics/glyphs.h"
#include "graphics/image_tag.h"
#include "graphics/text_image.h"
#include "graphics/graphics.h"
#include "text/text_owners.h"
#include "text/text_window.h"
#include "platform/encoding.h"
#include "platform/platform.h"
#include "text/glyph_render.h"

namespace vrt {
namespace {

constexpr int kGlyph = 24;

GlyphCoverage SomeCoverage() {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> byte(0, 255);
  GlyphCoverage c{kGlyph, kGlyph, {}};
  for (int i = 0; i < kGlyph * kGlyph; ++i) c.alpha.push_back(i % 3 ? uint8_t(byte(rng)) : 0);
  return c;
}

// Baseline: the bytes of a 24 x 24 box of 24-bit pixels, row by row.
void BM_MemcpyGlyphBox(benchmark::State& state) {
  std::vector<uint8_t> from(640 * 3 * kGlyph, 7), to(640 * 3 * kGlyph);
  for (auto _ : state) {
    for (int y = 0; y < kGlyph; ++y)
      std::memcpy(to.data() + y * 640 * 3, from.data() + y * 640 * 3, kGlyph * 3);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyGlyphBox);

void BM_BlendGlyph(benchmark::State& state) {
  Surface target;
  CreateSurface(target, 640, kGlyph, 24);
  const GlyphCoverage coverage = SomeCoverage();
  const GlyphShadow shadow{static_cast<ShadowForm>(state.range(0)), 2, 2};
  for (auto _ : state) {
    BlendGlyph(target, 100, 0, coverage, 0xFFC080, shadow);
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_BlendGlyph)->Arg(0)->Arg(1)->Arg(2);  // no shadow, shade distance, right neighbour

// Baseline: copying the 72 x 72 scratch once.
void BM_MemcpyScratch(benchmark::State& state) {
  std::vector<uint8_t> from(9 * kGlyph * kGlyph, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyScratch);

void BM_SmoothGlyph(benchmark::State& state) {
  FontRasterizer fonts;
  GlyphScratch scratch;
  GlyphCoverage out;
  const GlyphStyle style{Sj("ＭＳ ゴシック"), kGlyph, kGlyph, state.range(0) != 0};
  const std::string kanji = Sj("漢");
  for (auto _ : state) {
    SmoothGlyph(fonts, style, kanji, scratch, out);
    benchmark::DoNotOptimize(out.alpha.data());
  }
}
BENCHMARK(BM_SmoothGlyph)->Arg(0)->Arg(1);  // regular, bold

// A text image of 20 characters in two colours with the default shadow.
void BM_TextImage(benchmark::State& state) {
  std::unique_ptr<Platform> platform = MakeHeadlessPlatform(PlatformOptions{});
  Engine e(*platform);
  const std::string tag = Sj(":s/24,24,2;#ffffff#ffcc00あいうえおかきくけこさしすせそたちつてと");
  for (auto _ : state) {
    SpriteImage record;
    ImageTag parsed;
    StartImageBuild(e, record, tag, parsed);
    BuildTextImage(e, record, parsed.textImage);
    benchmark::DoNotOptimize(record.surface.pixels.data());
  }
}
BENCHMARK(BM_TextImage)->Unit(benchmark::kMicrosecond);

// The text window's page: 23 cells a line, 16 lines, 26 x 26 cells 26 and
// 28 pixels apart from (21, 16), on an 800 x 600 screen.
constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kColumns = 23, kLines = 16, kCell = 26, kStepX = 26, kStepY = 28;

// 368 different kanji, from 亜 onward.
std::vector<std::string> PageText() {
  std::vector<std::string> cells;
  for (int lead = 0x88; cells.size() < kColumns * kLines; ++lead)
    for (int trail = 0x40; trail <= 0xFC && cells.size() < kColumns * kLines; ++trail) {
      if (trail == 0x7F || (lead == 0x88 && trail < 0x9F)) continue;
      cells.push_back({char(lead), char(trail)});
    }
  return cells;
}

struct Page {
  Surface back, layer;
  std::vector<uint8_t> alpha;
  std::vector<std::string> text = PageText();
  Page() {
    CreateSurface(back, kScreenW, kScreenH, 24);
    CreateSurface(layer, kScreenW, kScreenH, 24);
    std::fill(back.pixels.begin(), back.pixels.end(), uint8_t{0x60});
    alpha.assign(size_t{kScreenW} * kScreenH, 0);
  }
};

// Baseline: copying the bytes of the page's cells in the three pictures
// (back buffer and layer 3 bytes a pixel, the coverage map 1).
void BM_MemcpyPageCells(benchmark::State& state) {
  Page from, to;
  for (auto _ : state) {
    for (int line = 0; line < kLines; ++line)
      for (int column = 0; column < kColumns; ++column) {
        const int x = 21 + column * kStepX, y = 16 + line * kStepY;
        for (int row = 0; row < kCell; ++row) {
          std::memcpy(to.back.Row(y + row) + 3 * x, from.back.Row(y + row) + 3 * x, 3 * kCell);
          std::memcpy(to.layer.Row(y + row) + 3 * x, from.layer.Row(y + row) + 3 * x, 3 * kCell);
          std::memcpy(to.alpha.data() + (y + row) * kScreenW + x,
                      from.alpha.data() + (y + row) * kScreenW + x, kCell);
        }
      }
    benchmark::DoNotOptimize(to.back.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyPageCells)->Unit(benchmark::kMicrosecond);

// One page of RenderGlyph; state.range(0) 1 empties the cache before each.
void BM_RenderGlyphPage(benchmark::State& state) {
  FontRasterizer fonts;
  GlyphCache cache(fonts);
  Page page;
  const std::string face = Sj("ＭＳ ゴシック");
  const CellFont font{face, kCell, kCell, false};
  const GlyphShadow shadow = ShadowOf(true, false, 0, 0);
  const TextCanvas canvas{&page.back, &page.layer, &page.alpha};
  const bool cold = state.range(0) != 0;
  for (auto _ : state) {
    if (cold) cache.Clear();
    for (int line = 0; line < kLines; ++line)
      for (int column = 0; column < kColumns; ++column)
        RenderGlyph(cache, font, page.text[size_t(line * kColumns + column)], 21 + column * kStepX,
                    16 + line * kStepY, 0xFFFFFF, true, shadow, canvas);
    benchmark::DoNotOptimize(page.back.pixels.data());
  }
  state.counters["glyphs"] = double(cache.Size());
}
BENCHMARK(BM_RenderGlyphPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);  // warm, cold

// The same page as display text in instant mode, through PrintText: the
// control-code walk, the line breaking, the glyphs into the three pictures,
// the log page and the one copy of the window to the screen. The window
// has one spare line, so the wrap after the last cell has a line to go to.
// state.range(0) 1 empties the glyph cache before each page.
void BM_PrintTextPage(benchmark::State& state) {
  std::unique_ptr<Platform> platform = MakeHeadlessPlatform(PlatformOptions{});
  Engine e(*platform);
  e.host.screenWidth = kScreenW;
  e.host.screenHeight = kScreenH;
  StartGraphicsCycle(e);
  ResetGraphicsSession(e);
  ResetTextSession(e);
  e.text.window.textSpeed = 0;
  e.text.window.lineCount = kLines + 1;
  std::string text;
  for (const std::string& cell : PageText()) text += cell;
  const bool cold = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (cold) TextOwnersOf(e).glyphs.Clear();
    e.text.log.current.clear();
    ClearTextPage(e);
    state.ResumeTiming();
    PrintText(e, text);
    benchmark::DoNotOptimize(e.graphics.composition.surface.pixels.data());
  }
  state.counters["cells"] = double(text.size() / 2);
}
BENCHMARK(BM_PrintTextPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);  // warm, cold

}  // namespace
}  // namespace vrt

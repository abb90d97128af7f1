// Glyph rendering: the blend of one 24 x 24 glyph against copying the same
// bytes with memcpy, the smoothed glyph (two draws at 72 pixels and the
// down-sampling) against copying its scratch, and a whole text image.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/engine.h"
#include "graphics/glyphs.h"
#include "graphics/image_tag.h"
#include "graphics/text_image.h"
#include "platform/encoding.h"
#include "platform/platform.h"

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

}  // namespace
}  // namespace vrt

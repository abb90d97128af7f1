// Saving on a full scene: 1,000 loaded sprites, 256 rotating sprites, the
// three standing images (100 distinct pictures among them), a full text page, a 100-page log, every
// local variable set. Writing the save point's snapshot (what a save point costs once it is
// needed), a whole savegame with its screen picture (the background a screen copy), and a loadgame
// back to a shown screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/engine.h"
#include "graphics/decoders.h"
#include "graphics/graphics.h"
#include "graphics/image_load.h"
#include "host/save_game.h"
#include "platform/platform.h"
#include "script/script_files.h"
#include "text/text_window.h"

namespace vrt {
namespace {

constexpr int kPages = 100;
constexpr int kPictures = 100;

std::string Picture(int n) {
  return "p" + std::to_string(n) + ".bmp";
}

struct FullScene {
  bench::TempGameDir dir{"vrt-save"};
  std::unique_ptr<bench::InDir> in;
  std::unique_ptr<Platform> platform = MakeHeadlessPlatform(PlatformOptions{});
  std::unique_ptr<Engine> engine;

  FullScene() {
    // 100 distinct pictures, each shown by ten sprites.
    for (int i = 0; i < kPictures; ++i) {
      const std::vector<uint8_t> bmp =
          EncodeBmp(bench::RandomSurface(64, 48, static_cast<uint32_t>(i + 1)));
      dir.Write(Picture(i), std::string(bmp.begin(), bmp.end()));
    }
    // One line per statement the snapshot may point at.
    dir.Write("0.txt", "*define\ngame\n*start\nsavegame 1\nend\n");
    in = std::make_unique<bench::InDir>(dir.path());
    engine = std::make_unique<Engine>(*platform);
    Engine& e = *engine;
    LoadScript(e);
    BuildLabelTable(e);
    StartGraphicsCycle(e);
    ResetGraphicsSession(e);
    ResetTextSession(e);
    GraphicsState& g = e.graphics;
    for (int i = 0; i < kSpriteCount; ++i) {
      Sprite& s = g.sprites[static_cast<size_t>(i)];
      s.tag = Picture(i % kPictures);
      LoadImageJpegMode(e, s.image, s.tag);
      s.visible = 1;
      s.x = i % 600;
      s.y = i % 400;
    }
    for (size_t i = 0; i < g.rotating.size(); ++i) {
      RotatingSprite& r = g.rotating[i];
      r.tag = Picture(static_cast<int>(i) % kPictures);
      LoadImageJpegMode(e, r.image, r.tag);
      r.visible = 1;
    }
    for (StandingImage& st : g.standing) {
      st.tag = Picture(0);
      LoadImageJpegMode(e, st.image, st.tag);
    }
    // A screen-copy background: the save writes its picture.
    g.background = SpriteImage{};
    g.background.surface = bench::RandomSurface(640, 480, 2);
    g.backgroundName = "*bgcpy";
    e.text.log.maxPages = kPages;
    const std::string page(23 * 16 * 2, '\x88');
    for (int p = 0; p < kPages; ++p) {
      e.text.log.pages.push_back(page);
      e.text.log.tags.emplace_back("tag");
    }
    for (int v = 0; v < e.script.vars.globalBorder; ++v) {
      e.script.vars.numVars[static_cast<size_t>(v)] = v;
      e.script.vars.strVars[static_cast<size_t>(v)] = "string value " + std::to_string(v);
    }
    // A full page of text in the window.
    e.text.window.textSpeed = 0;
    PrintText(e, std::string(23 * 15 * 2, '\x88'));
    GotoLabel(e, "start");
  }
};

void BM_WriteSavePoint(benchmark::State& state) {
  FullScene scene;
  Engine& e = *scene.engine;
  for (auto _ : state) {
    TakeSavePoint(e);
    WriteSavePoint(e);
    benchmark::DoNotOptimize(e.storage.snapshot.bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(e.storage.snapshot.bytes.size());
}
BENCHMARK(BM_WriteSavePoint)->Unit(benchmark::kMicrosecond);

void BM_SaveGame(benchmark::State& state) {
  FullScene scene;
  Engine& e = *scene.engine;
  for (auto _ : state) {
    TakeSavePoint(e);
    if (!SaveGame(e, 1)) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  FullScene scene;
  Engine& e = *scene.engine;
  TakeSavePoint(e);
  SaveGame(e, 1);
  for (auto _ : state) LoadGame(e, 1);
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vrt

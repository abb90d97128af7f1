// Type 99: an effect plug-in library draws the transition itself. The image
// text names it: "library/parameters". Its export
//
//   void Effect(void* windowDc, void* copyDc, void* compositionDc,
//               uint8_t* copyPixels, uint8_t* compositionPixels,
//               int32_t* rect, const char* parameters, int32_t durationMs);
//
// (C calling convention, the caller cleans the stack) gets the screen copy's
// and the composition picture's pixels (rows bottom-up, 24-bit, each row
// padded to 4 bytes, screen size), the rectangle as four integers x1, y1,
// x2, y2 (inclusive, within the screen), the parameter text (Shift-JIS,
// NUL-terminated) and the duration. There are no device contexts here: the
// three context arguments are always null, and a plug-in draws into the
// pixel buffers. What it leaves in the screen copy's rectangle is replaced
// by the composed picture once it returns.
#include <algorithm>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "core/library_cache.h"
#include "graphics/screen.h"
#include "graphics/transition_run.h"

namespace vrt {
namespace {

using EffectFn = void (*)(void* windowDc, void* copyDc, void* compositionDc, uint8_t* copyPixels,
                          uint8_t* compositionPixels, int32_t* rect, const char* parameters,
                          int32_t durationMs);

}  // namespace

void RunEffectPlugin(Engine& e, int32_t duration, std::string_view image, const PixelRect* rect,
                     bool skipping) {
  const EffectSettings& fx = e.graphics.effects;
  if (fx.speed == 1) duration /= 2;
  if (skipping && !fx.cut) duration /= 8;
  const int w = e.host.screenWidth, h = e.host.screenHeight;
  PixelRect r = rect != nullptr ? *rect : PixelRect{0, 0, w - 1, h - 1};
  r = {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, w - 1), std::min(r.y2, h - 1)};
  const size_t slash = image.find('/');
  const std::string_view library = image.substr(0, slash);
  const std::string parameters(slash == std::string_view::npos ? std::string_view{}
                                                               : image.substr(slash + 1));
  auto effect =
      reinterpret_cast<EffectFn>(e.libraries.GetProc(LibraryCache::PluginPath(e.files, library), "Effect"));
  if (effect == nullptr) Fail(e, "エラー", "エフェクトに指定したDLLが不正です");
  EnsureDisplayImages(e);
  int32_t corners[4] = {r.x1, r.y1, r.x2, r.y2};
  effect(nullptr, nullptr, nullptr, e.graphics.screenCopy.surface.pixels.data(),
         e.graphics.composition.surface.pixels.data(), corners, parameters.c_str(), duration);
  ShowComposed(e, r);
  e.graphics.dirty = DirtyRect{};
  if (fx.blank > 0) e.platform.SleepMs(static_cast<uint32_t>(fx.blank));
}

}  // namespace vrt

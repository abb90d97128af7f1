#include "graphics/screen.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/scene.h"

namespace vrt {
namespace {

// The window's picture at the screen's size; a new one starts black.
Frame& ScreenFrame(Engine& e) {
  Frame& f = e.graphics.screen;
  if (f.width != e.host.screenWidth || f.height != e.host.screenHeight) {
    f.width = e.host.screenWidth;
    f.height = e.host.screenHeight;
    f.pixels.assign(static_cast<size_t>(f.Stride()) * f.height, 0);
  }
  return f;
}

}  // namespace

void ShowRect(Engine& e, const PixelRect& area) {
  Frame& f = ScreenFrame(e);
  const Surface& src = e.graphics.composition.surface;
  if (!src.loaded || src.Width() != f.width || src.Height() != f.height || src.BitCount() != 24)
    return;
  const int x1 = std::max(area.x1, 0), y1 = std::max(area.y1, 0);
  const int x2 = std::min(area.x2, f.width - 1), y2 = std::min(area.y2, f.height - 1);
  if (x1 > x2 || y1 > y2) return;
  const size_t bytes = 3 * static_cast<size_t>(x2 - x1 + 1);
  for (int y = y1; y <= y2; ++y) {
    // Frames are stored bottom-up like the surfaces.
    uint8_t* to = f.pixels.data() + static_cast<size_t>(f.height - 1 - y) * f.Stride() + 3 * x1;
    std::memcpy(to, src.Row(y) + 3 * x1, bytes);
  }
  e.platform.Present(f);
  e.host.screenBlack = false;
}

void ShowDirty(Engine& e) {
  const DirtyRect d = e.graphics.dirty;
  if (d.Empty()) return;
  const PixelRect r{d.x1, d.y1, d.x2, d.y2};
  ComposeRect(e, &r);
  e.graphics.dirty = DirtyRect{};
  ShowRect(e, r);
}

void ShowBlack(Engine& e) {
  Frame& f = ScreenFrame(e);
  std::fill(f.pixels.begin(), f.pixels.end(), uint8_t{0});
  e.platform.Present(f);
  e.host.screenBlack = true;
}

void AnimateTick(Engine& e) {
  if (AnimateSprites(e)) ShowDirty(e);
}

}  // namespace vrt

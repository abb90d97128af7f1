/*
 * Moves pixels along the display path: the scene is composed into the composition picture, copied
 * into the screen copy, and then copied into the window frame, which the platform presents. The
 * window frame is stored bottom-up, and every path that presents it records in `screenBlack`
 * whether the screen is black. ShowDirty composes the dirty rectangle, empties it, and then shows
 * it.
 */
#include "graphics/screen.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/scene.h"

namespace vrt {
namespace {

// A picture of the wrong size is recreated black, so its old contents are lost.
void EnsureScreenImage(Surface& s, int width, int height) {
  if (s.loaded && s.Width() == width && s.Height() == height && s.BitCount() == 24) return;
  CreateSurface(s, width, height, 24);
  FillBlack(s);
}

// The window's pixels at the screen's size; a new picture starts black.
Frame& WindowFrame(Engine& e) {
  Frame& f = e.graphics.window;
  // The frame is reallocated, zeroed and therefore black, only when the screen size changes.
  if (f.width != e.host.screenWidth || f.height != e.host.screenHeight) {
    f.width = e.host.screenWidth;
    f.height = e.host.screenHeight;
    f.pixels.assign(static_cast<size_t>(f.Stride()) * f.height, 0);
  }
  return f;
}

// Corners are inclusive. The function returns false when nothing remains on screen: an area
// starting at x1 = 700 on a 640-wide screen clips to 700 > 639.
bool ClipToScreen(const Engine& e, const PixelRect& r, PixelRect& out) {
  out.x1 = std::max(r.x1, 0);
  out.y1 = std::max(r.y1, 0);
  out.x2 = std::min(r.x2, e.host.screenWidth - 1);
  out.y2 = std::min(r.y2, e.host.screenHeight - 1);
  return out.x1 <= out.x2 && out.y1 <= out.y2;
}

bool ScreenSized(const Engine& e, const Surface& s) {
  return s.loaded && s.Width() == e.host.screenWidth && s.Height() == e.host.screenHeight &&
         s.BitCount() == 24;
}

// Both pictures must be screen-sized and 24-bit, at 3 bytes a pixel; the callers check this first.
void CopyRect(const Surface& from, Surface& to, const PixelRect& r) {
  const size_t bytes = 3 * static_cast<size_t>(r.x2 - r.x1 + 1);
  for (int y = r.y1; y <= r.y2; ++y) std::memcpy(to.Row(y) + 3 * r.x1, from.Row(y) + 3 * r.x1, bytes);
}

}  // namespace

void EnsureDisplayImages(Engine& e) {
  GraphicsState& g = e.graphics;
  const int w = e.host.screenWidth, h = e.host.screenHeight;
  EnsureScreenImage(g.composition.surface, w, h);
  EnsureScreenImage(g.screenCopy.surface, w, h);
  EnsureScreenImage(g.work.surface, w, h);
}

void ShowComposed(Engine& e, const PixelRect& area) {
  GraphicsState& g = e.graphics;
  PixelRect r;
  // Nothing is shown unless the composition is screen-sized. EnsureDisplayImages then makes sure
  // the screen copy exists before the copy.
  if (!ScreenSized(e, g.composition.surface) || !ClipToScreen(e, area, r)) return;
  EnsureDisplayImages(e);
  CopyRect(g.composition.surface, g.screenCopy.surface, r);
  PaintWindow(e, r);
}

void PaintWindow(Engine& e, const PixelRect& r) {
  if (!ScreenSized(e, e.graphics.screenCopy.surface)) return;
  PaintWindowFrom(e, e.graphics.screenCopy.surface, r);
}

void PaintWindowFrom(Engine& e, const Surface& src, const PixelRect& area) {
  PixelRect r;
  if (!ScreenSized(e, src) || !ClipToScreen(e, area, r)) return;
  Frame& f = WindowFrame(e);
  const size_t bytes = 3 * static_cast<size_t>(r.x2 - r.x1 + 1);
  for (int y = r.y1; y <= r.y2; ++y) {
    // Frames are stored bottom-up like the surfaces.
    uint8_t* to = f.pixels.data() + static_cast<size_t>(f.height - 1 - y) * f.Stride() + 3 * r.x1;
    std::memcpy(to, src.Row(y) + 3 * r.x1, bytes);
  }
  // The inclusive corners become a position plus a size, so (10, 20)-(19, 29) is sent as 10 by 10.
  e.platform.PresentChanged(f, FrameRect{r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1});
  e.host.screenBlack = false;
}

void PaintWindowShifted(Engine& e, int dx, int dy) {
  const Surface& src = e.graphics.screenCopy.surface;
  if (!ScreenSized(e, src)) return;
  Frame& f = WindowFrame(e);
  // The whole frame is blackened first, so the strips the shift uncovers stay black.
  std::fill(f.pixels.begin(), f.pixels.end(), uint8_t{0});
  const int w = f.width, h = f.height;
  // Window columns x1..x2-1 show screen-copy columns x1-dx..x2-1-dx.
  const int x1 = std::clamp(dx, 0, w), x2 = std::clamp(w + dx, 0, w);
  const int y1 = std::clamp(dy, 0, h), y2 = std::clamp(h + dy, 0, h);
  if (x1 < x2) {
    const size_t bytes = 3 * static_cast<size_t>(x2 - x1);
    for (int y = y1; y < y2; ++y) {
      uint8_t* to = f.pixels.data() + static_cast<size_t>(h - 1 - y) * f.Stride() + 3 * x1;
      std::memcpy(to, src.Row(y - dy) + 3 * (x1 - dx), bytes);
    }
  }
  e.platform.Present(f);
  e.host.screenBlack = false;
}

void CaptureWindow(Engine& e, Surface& dest) {
  const Frame& f = WindowFrame(e);
  if (!ScreenSized(e, dest)) CreateSurface(dest, e.host.screenWidth, e.host.screenHeight, 24);
  // This second check returns early if CreateSurface still left the picture at another size.
  if (!ScreenSized(e, dest)) return;
  // A frame row is laid out as a 24-bit surface row, both bottom-up.
  for (int y = 0; y < f.height; ++y)
    std::memcpy(dest.Row(y), f.pixels.data() + static_cast<size_t>(f.height - 1 - y) * f.Stride(),
                3 * static_cast<size_t>(f.width));
}

void ShowDirty(Engine& e) {
  const DirtyRect d = e.graphics.dirty;
  if (d.Empty()) return;
  const PixelRect r{d.x1, d.y1, d.x2, d.y2};
  ComposeRect(e, &r);
  // The rectangle is emptied after composing but before showing, so the copy taken above is what
  // gets shown.
  e.graphics.dirty = DirtyRect{};
  ShowComposed(e, r);
}

void ShowBlack(Engine& e) {
  Frame& f = WindowFrame(e);
  std::fill(f.pixels.begin(), f.pixels.end(), uint8_t{0});
  Surface& copy = e.graphics.screenCopy.surface;
  // Only a loaded screen copy is blackened, and the composition keeps its pixels.
  if (copy.loaded) FillBlack(copy);
  e.platform.Present(f);
  e.host.screenBlack = true;
}

void AnimateTick(Engine& e) {
  if (AnimateSprites(e)) ShowDirty(e);
}

}  // namespace vrt

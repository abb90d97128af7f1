/*
 * Keeps the one pending dirty rectangle that the sprite routines widen, resets the sprite records
 * and the display pictures at engine start and at each session, and writes the graphics state as
 * text lines. Every box is widened into the rectangle and then clipped to the screen. The waiting
 * loops later compose and show only that rectangle.
 */
#include "graphics/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/dump.h"
#include "core/engine.h"
#include "graphics/graphics.h"

namespace vrt {
namespace {

// Sprite positions are the script's to choose: box corners are computed in
// 64 bits and brought back into range.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Standing images have no visible flag, so only their tag and picture are cleared; a record with
// an empty tag counts as unloaded everywhere else.
void ClearSprites(GraphicsState& g) {
  for (Sprite& s : g.sprites) {
    s.tag.clear();
    s.visible = 0;
    s.image = SpriteImage{};
  }
  for (RotatingSprite& s : g.rotating) {
    s.tag.clear();
    s.visible = 0;
    s.image = SpriteImage{};
  }
  for (StandingImage& s : g.standing) {
    s.tag.clear();
    s.image = SpriteImage{};
  }
}

}  // namespace

void MarkDirty(Engine& e, int x1, int y1, int x2, int y2) {
  DirtyRect& d = e.graphics.dirty;
  // An empty rectangle's own corners take no part in the union, so the first box simply replaces
  // it.
  if (d.Empty()) {
    d = {x1, y1, x2, y2};
  } else {
    d.x1 = std::min(d.x1, x1);
    d.y1 = std::min(d.y1, y1);
    d.x2 = std::max(d.x2, x2);
    d.y2 = std::max(d.y2, y2);
  }
  // Clipping comes after the union, so an off-screen box still works: on a 640x480 screen an empty
  // rectangle marked with (-5, 10)-(700, 20) becomes (0, 10)-(639, 20).
  d.x1 = std::max(d.x1, 0);
  d.y1 = std::max(d.y1, 0);
  d.x2 = std::min(d.x2, e.host.screenWidth - 1);
  d.y2 = std::min(d.y2, e.host.screenHeight - 1);
}

void MarkScreenDirty(Engine& e) {
  MarkDirty(e, 0, 0, e.host.screenWidth - 1, e.host.screenHeight - 1);
}

void MarkSpriteDirty(Engine& e, int n) {
  const Sprite& s = e.graphics.sprites[static_cast<size_t>(n)];
  // A tag starting with '*' makes the whole screen dirty, whatever the sprite's size.
  if (!s.tag.empty() && s.tag[0] == '*') {
    MarkScreenDirty(e);
    return;
  }
  // The far corner is summed in 64 bits so that a position near INT32_MAX cannot overflow before
  // the clamp.
  MarkDirty(e, s.x, s.y, Clamp32(int64_t{s.x} + s.image.VisibleCellWidth() + 1),
            Clamp32(int64_t{s.y} + s.image.surface.Height() + 1));
}

void SetSpriteVisible(Engine& e, int n, int visible) {
  if (n < 0 || n >= kSpriteCount) return;
  Sprite& s = e.graphics.sprites[static_cast<size_t>(n)];
  // A sprite without a tag is unloaded, so it is neither marked nor changed.
  if (s.tag.empty()) return;
  MarkSpriteDirty(e, n);
  s.visible = visible;
  MarkSpriteDirty(e, n);
}

void MarkSprite2Dirty(Engine& e, int n) {
  const RotatingSprite& s = e.graphics.rotating[static_cast<size_t>(n)];
  // The scales are percentages applied to the cell's width and height. For example, a 100x50 cell
  // at 200% by 100% gives w = 200 and h = 50.
  const int64_t w = int64_t{s.image.VisibleCellWidth()} * s.xScale / 100;
  const int64_t h = int64_t{s.image.surface.Height()} * s.yScale / 100;
  const auto root =
      static_cast<int64_t>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h));
  // r is half the diagonal, rounded up. With w = 200 and h = 50 the diagonal is sqrt(42500),
  // truncated to 206, so r = 103 and the box runs from cx - 103 to cx + 103.
  const int64_t r = (root + 1) / 2;
  MarkDirty(e, Clamp32(s.cx - r), Clamp32(s.cy - r), Clamp32(s.cx + r), Clamp32(s.cy + r));
}

void FillBlack(Surface& s) {
  std::fill(s.pixels.begin(), s.pixels.end(), uint8_t{0});
}

void StartGraphicsCycle(Engine& e) {
  GraphicsState& g = e.graphics;
  CreateSurface(g.composition.surface, e.host.screenWidth, e.host.screenHeight, 24);
  CreateSurface(g.screenCopy.surface, e.host.screenWidth, e.host.screenHeight, 24);
  CreateSurface(g.work.surface, e.host.screenWidth, e.host.screenHeight, 24);
  CreateSurface(g.background.surface, e.host.screenWidth, e.host.screenHeight, 24);
  g.backgroundName = "black";
  g.scene.humanOrder.clear();
  const int w = e.host.screenWidth;
  // The three standing slots sit at a quarter, half and three quarters of the width, which is 160,
  // 320 and 480 on a 640-wide screen. The baseline starts at the bottom edge.
  g.scene.humanX[0] = w / 4;
  g.scene.humanX[1] = w / 2;
  g.scene.humanX[2] = 3 * (w / 4);
  g.scene.humanBaseline = e.host.screenHeight;
}

void ResetGraphicsSession(Engine& e) {
  GraphicsState& g = e.graphics;
  ClearSprites(g);
  // Low is set above high, so the range is empty.
  g.scene.hiddenLow = 9999;
  g.scene.hiddenHigh = -9999;
  g.scene.allSpritesHidden = false;
  g.scene.allRotatingHidden = false;
  g.dirty = DirtyRect{};
  // The background picture is rebuilt only when its size or depth differs from the screen's;
  // otherwise the same buffer is reused and just filled black.
  if (g.background.surface.Width() != e.host.screenWidth ||
      g.background.surface.Height() != e.host.screenHeight ||
      g.background.surface.BitCount() != 24) {
    g.background = SpriteImage{};
    CreateSurface(g.background.surface, e.host.screenWidth, e.host.screenHeight, 24);
  }
  FillBlack(g.background.surface);
  FillBlack(g.composition.surface);
  g.backgroundName = "black";
}

// Writes one line for the background, then one line per occupied slot or sprite, skipping every
// record whose tag is empty. The sprite lines carry their array index.
void DumpGraphicsState(const Engine& e, std::string& out) {
  const GraphicsState& g = e.graphics;
  out += "bg " + DumpQuote(g.backgroundName) + "\n";
  static constexpr const char* kSlots[] = {"l", "c", "r"};
  for (int i = 0; i < 3; ++i) {
    const StandingImage& s = g.standing[i];
    if (s.tag.empty()) continue;
    out += std::string("stand ") + kSlots[i] + " " + DumpQuote(s.tag) + " " + std::to_string(s.x) +
           " " + std::to_string(s.y) + " " + std::to_string(s.image.alpha) + "\n";
  }
  for (size_t n = 0; n < g.sprites.size(); ++n) {
    const Sprite& s = g.sprites[n];
    if (s.tag.empty()) continue;
    out += "sprite " + std::to_string(n) + " " + DumpQuote(s.tag) + " " + std::to_string(s.x) +
           " " + std::to_string(s.y) + " " + std::to_string(s.visible) + " " +
           std::to_string(s.image.cell) + " " + std::to_string(s.image.alpha) + "\n";
  }
  for (size_t n = 0; n < g.rotating.size(); ++n) {
    const RotatingSprite& s = g.rotating[n];
    if (s.tag.empty()) continue;
    out += "sprite2 " + std::to_string(n) + " " + DumpQuote(s.tag) + " " + std::to_string(s.cx) +
           " " + std::to_string(s.cy) + " " + std::to_string(s.xScale) + " " +
           std::to_string(s.yScale) + " " + std::to_string(s.rotation) + " " +
           std::to_string(s.visible) + " " + std::to_string(s.image.alpha) + " " +
           std::to_string(s.op) + "\n";
  }
}

}  // namespace vrt

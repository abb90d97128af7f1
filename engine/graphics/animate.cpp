// The cell animation clock of sprites and standing images.
#include <cstdint>
#include <cstdlib>

#include "core/engine.h"
#include "core/surface.h"
#include "graphics/scene.h"

namespace vrt {
namespace {

// Whether the record's current cell has been shown long enough.
bool Due(const SpriteImage& image, uint32_t now) {
  const uint32_t shown = now - image.animClock;
  if (image.cellDuration != kDurationList) return shown > static_cast<uint32_t>(image.cellDuration);
  if (image.cellDurations.empty()) return false;
  // A cell left beyond the last (animation mode 3) counts with the last
  // cell's duration.
  const size_t cell = image.cell < 0 ? 0
                      : static_cast<size_t>(image.cell) < image.cellDurations.size()
                          ? static_cast<size_t>(image.cell)
                          : image.cellDurations.size() - 1;
  return shown > static_cast<uint32_t>(image.cellDurations[cell]);
}

// Moves a due record to its next cell. False when nothing is to be redrawn
// (not due, or animation mode 1 resting on its last cell).
bool Advance(SpriteImage& image, uint32_t now) {
  if (image.cellCount <= 1 || !Due(image, now)) return false;
  image.cell += image.animStep;
  if (image.cell < 0 || image.cell >= image.cellCount) {
    switch (image.animMode) {
      case 0:
        image.cell = 0;
        break;
      case 1:
        image.cell = image.cellCount - 1;
        return false;
      case 2:
        image.animStep = -image.animStep;
        image.cell += 2 * image.animStep;
        break;
      default:
        // Left beyond the last cell: the blit draws the last one.
        break;
    }
  }
  image.animClock = now;
  return true;
}

}  // namespace

bool AnimateSprites(Engine& e) {
  GraphicsState& g = e.graphics;
  const uint32_t now = e.platform.NowMs();
  bool changed = false;
  for (int n = 0; n < kSpriteCount; ++n) {
    Sprite& s = g.sprites[static_cast<size_t>(n)];
    if (s.tag.empty() || s.visible == 0) continue;
    if (s.tag[0] == '*') {
      if (e.hooks.layerTimer != nullptr && e.hooks.layerTimer(e, std::atoi(s.tag.c_str() + 1), now)) {
        MarkScreenDirty(e);
        changed = true;
      }
      continue;
    }
    if (Advance(s.image, now)) {
      MarkSpriteDirty(e, n);
      changed = true;
    }
  }
  for (StandingImage& s : g.standing) {
    if (s.tag.empty() || !Advance(s.image, now)) continue;
    MarkDirty(e, s.x, s.y, s.x + s.image.VisibleCellWidth() + 1,
              s.y + s.image.surface.Height() + 1);
    changed = true;
  }
  return changed;
}

}  // namespace vrt

namespace vrt {

bool AdvanceCell(SpriteImage& image, uint32_t now) { return Advance(image, now); }

}  // namespace vrt

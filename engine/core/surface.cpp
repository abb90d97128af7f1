/*
 * Builds blank bitmaps within the size cap and gives image records their cell width and reset
 * state. CreateSurface empties `out` first, so every refusal leaves it unloaded.
 */
#include "core/surface.h"

namespace vrt {

bool CreateSurface(Surface& out, int width, int height, int bitsPerPixel) {
  out = Surface{};
  if (width <= 0 || height <= 0) return false;
  if (bitsPerPixel <= 0 || bitsPerPixel > 32) return false;
  // The pixel count first: it fits 64 bits whatever the size, the byte
  // counts only once it is known to be small.
  if (int64_t{width} * height > kMaxSurfaceBytes / 4) return false;
  const int64_t stride = SurfaceStride(bitsPerPixel, width);
  // Example: 640 x 480 at 24 bits gives a stride of (24 x 640 + 31) / 32 x 4 = 1920 and 921600
  // bytes, far under the cap.
  if (stride * height > kMaxSurfaceBytes) return false;
  out.info.width = width;
  out.info.height = height;
  out.info.bitCount = static_cast<uint16_t>(bitsPerPixel);
  out.info.imageSize = static_cast<uint32_t>(stride * height);
  out.palette.assign(static_cast<size_t>(PaletteEntriesOf(bitsPerPixel)) * 4, 0);
  out.pixels.assign(static_cast<size_t>(stride * height), 0);
  out.loaded = true;
  return true;
}

int SpriteImage::VisibleCellWidth() const {
  // A cell count of zero or below counts as one cell, so the division never divides by zero.
  int cells = cellCount > 0 ? cellCount : 1;
  int width = surface.Width() / cells;
  // Example: a 600-pixel surface with 3 cells in alpha mode shows 200 / 2 = 100 pixels.
  return transMode == kTransAlpha ? width / 2 : width;
}

// The key colour and key palette index are left as they are.
void SpriteImage::Reset() {
  surface = Surface{};
  animStep = 1;
  cellCount = 1;
  stringImage = 0;
  animClock = 0;
  alpha = -1;
  transMode = kTransCopy;
  cell = 0;
  cellDuration = 0;
  animMode = 0;
  tag.clear();
  cellDurations.clear();
}

}  // namespace vrt

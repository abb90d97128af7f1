// The engine's pictures: a device-independent bitmap (`Surface`: rows
// bottom-up, 24-bit pixels in the order blue, green, red, or the file's own
// depth with its palette) and the image record every displayed picture lives
// in (`SpriteImage`: the surface plus its tag, transparency, cells and
// animation).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vrt {

// The 40-byte information header of a BMP file, as it is stored (little
// endian on disk).
struct BitmapInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t colorsUsed = 0;
  uint32_t colorsImportant = 0;
};

// Bytes per row: ((bits per pixel x width + 31) / 32) x 4.
constexpr int64_t SurfaceStride(int bitsPerPixel, int width) {
  return (static_cast<int64_t>(bitsPerPixel) * width + 31) / 32 * 4;
}
// Palette entries of a depth: 2, 16, 256 for 1, 4, 8 bits; 0 otherwise.
constexpr int PaletteEntriesOf(int bitsPerPixel) {
  return bitsPerPixel == 1 ? 2 : bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
}

// The largest picture the engine builds (width x height x 4 bytes): a header
// that claims more is refused instead of allocating gigabytes.
inline constexpr int64_t kMaxSurfaceBytes = int64_t{256} << 20;

struct Surface {
  BitmapInfoHeader info;           // width, height, depth as loaded or created
  std::vector<uint8_t> palette;    // 4 bytes an entry (blue, green, red, 0)
  std::vector<uint8_t> pixels;     // Stride() x height bytes, rows bottom-up
  bool loaded = false;             // holds an image ("the info block exists")

  int Width() const { return info.width; }
  int Height() const { return info.height; }
  int BitCount() const { return info.bitCount; }
  int64_t Stride() const { return SurfaceStride(info.bitCount, info.width); }
  // Row y counted from the top.
  uint8_t* Row(int y) { return pixels.data() + Stride() * (Height() - 1 - y); }
  const uint8_t* Row(int y) const { return pixels.data() + Stride() * (Height() - 1 - y); }
};

// A new surface of the size and depth, pixels zero (black), palette zero.
// False (and `out` empty) when the size is not positive or the picture would
// exceed kMaxSurfaceBytes.
bool CreateSurface(Surface& out, int width, int height, int bitsPerPixel);

// Transparency modes of an image record.
enum TransMode : int32_t {
  kTransLeftUp = 0,   // the top-left pixel's colour is transparent
  kTransAlpha = 1,    // each cell is image and mask side by side
  kTransKey = 2,      // the key colour (or key palette index) is transparent
  kTransCopy = 3,     // opaque
  kTransRightUp = 4,  // the top-right pixel's colour is transparent
};

inline constexpr int32_t kNoAnimation = 0x7FFFFFFF;  // cell duration: cells never advance
inline constexpr int32_t kDurationList = -1;         // cell duration: cellDurations apply

struct SpriteImage {
  std::string tag;           // the image tag it was last built from; empty when not loaded
  uint32_t animClock = 0;    // clock time when the tag was parsed or the cell last advanced
  int32_t animStep = 1;      // +1 or -1
  int32_t keyR = 0, keyG = 0, keyB = 0;
  int32_t keyNumber = 0;     // transparent palette index (tag letter "!")
  Surface surface;
  int32_t stringImage = 0;   // 1 when built as a text image
  int32_t transMode = kTransCopy;
  int32_t alpha = -1;        // whole-image opacity 0..255; -1 after a reset
  int32_t cell = 0;
  int32_t cellCount = 1;
  int32_t cellDuration = 0;  // ms, kNoAnimation or kDurationList
  std::vector<int32_t> cellDurations;
  int32_t animMode = 0;      // 0..3

  bool Loaded() const { return surface.loaded; }
  // Width of one cell as shown: surface width / cells, halved in mode 1.
  int VisibleCellWidth() const;
  // Back to the state before any load (see the record's reset rule).
  void Reset();
};

}  // namespace vrt

#include "graphics/blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "graphics/products.h"

namespace vrt {
namespace {

static_assert(sizeof(ProductTable) == 256 * 256, "the table must be one flat block");

using Products = std::array<uint8_t, 256>;

// How the pixels of a source picture are read: 24-bit colours in place, or
// 8-bit indices looked up in the palette. `KeyOf` gives what a transparent
// key is compared with: the three channels packed, or the index.
struct TrueColour {
  const uint8_t* Colour(const uint8_t* row, int64_t x) const { return row + 3 * x; }
  static int32_t KeyOf(const uint8_t* row, int64_t x) {
    const uint8_t* p = row + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
};
struct Paletted {
  const uint8_t* palette;
  const uint8_t* Colour(const uint8_t* row, int64_t x) const { return palette + 4 * row[x]; }
  static int32_t KeyOf(const uint8_t* row, int64_t x) { return row[x]; }
};

enum class Depth { kNone, kTrue, kPalette };

bool Whole(const Surface& s) {
  return s.loaded && s.Width() > 0 && s.Height() > 0 &&
         s.pixels.size() >= static_cast<size_t>(s.Stride() * s.Height());
}

// 24-bit pictures are drawn directly and 8-bit ones with their 256 palette
// entries through the palette; any other depth draws nothing.
Depth DepthOf(const Surface& s) {
  if (!Whole(s)) return Depth::kNone;
  if (s.BitCount() == 24) return Depth::kTrue;
  if (s.BitCount() == 8 && s.palette.size() >= 256 * 4) return Depth::kPalette;
  return Depth::kNone;
}

bool IsDestination(const Surface& s) {
  return Whole(s) && s.BitCount() == 24;
}

// The record key of mode 2: the colour packed as TrueColour::KeyOf packs a
// pixel (a channel outside 0..255 matches nothing), or the key number.
int32_t RecordKey(const SpriteImage& image, Depth depth) {
  if (depth == Depth::kPalette) return image.keyNumber;
  auto in = [](int32_t c) { return c >= 0 && c <= 255; };
  if (!in(image.keyR) || !in(image.keyG) || !in(image.keyB)) return -1;
  return image.keyB | (image.keyG << 8) | (image.keyR << 16);
}

// The key of modes 0 and 4 read at column `x` of the top row.
int32_t CornerKey(const Surface& s, Depth depth, int64_t x) {
  return depth == Depth::kPalette ? Paletted::KeyOf(s.Row(0), x) : TrueColour::KeyOf(s.Row(0), x);
}

uint8_t AddClamped(int a, int b) {
  return static_cast<uint8_t>(std::min(255, a + b));
}

// ---- The sprite blit ----

// The part drawn: destination corner, source corner (whole-picture
// columns), size.
struct Area {
  int64_t destX = 0, destY = 0, srcX = 0, srcY = 0, width = 0, height = 0;
};

// How one sprite draws: its alpha (opaque for -1, otherwise clamped to
// 0..255) and its key when keyed.
struct Look {
  bool opaque = true;
  int alpha = 255;
  int32_t key = -1;
};

Look LookOf(int32_t alpha) {
  Look look;
  look.opaque = alpha == -1;
  look.alpha = std::clamp(alpha, 0, 255);
  return look;
}

// Calls rowFn(dest pixel, source row) for every row of the area.
template <class RowFn>
void ForEachRow(const Surface& src, Surface& dest, const Area& a, RowFn rowFn) {
  for (int64_t j = 0; j < a.height; ++j) {
    const uint8_t* s = src.Row(static_cast<int>(a.srcY + j));
    uint8_t* d = dest.Row(static_cast<int>(a.destY + j)) + 3 * a.destX;
    rowFn(d, s);
  }
}

// Modes 0, 2, 3, 4: every pixel not equal to the key (none when `keyed` is
// off) covers, or blends by the alpha.
template <class Reader>
void PlainRows(const Reader& reader, const Surface& src, Surface& dest, const Area& a,
               const Look& look, bool keyed) {
  if (!keyed && look.opaque && std::is_same_v<Reader, TrueColour>) {
    ForEachRow(src, dest, a, [&](uint8_t* d, const uint8_t* s) {
      std::memcpy(d, s + 3 * a.srcX, static_cast<size_t>(3 * a.width));
    });
    return;
  }
  const Products& keep = kProducts[255 - look.alpha];
  const Products& take = kProducts[look.alpha];
  if (!keyed && std::is_same_v<Reader, TrueColour>) {
    // Every byte of the row blends the same way.
    ForEachRow(src, dest, a, [&](uint8_t* d, const uint8_t* s) {
      s += 3 * a.srcX;
      for (int64_t i = 0; i < 3 * a.width; ++i)
        d[i] = static_cast<uint8_t>(take[s[i]] + keep[d[i]]);
    });
    return;
  }
  ForEachRow(src, dest, a, [&](uint8_t* d, const uint8_t* s) {
    for (int64_t i = 0; i < a.width; ++i, d += 3) {
      const int64_t x = a.srcX + i;
      if (keyed && Reader::KeyOf(s, x) == look.key) continue;
      const uint8_t* c = reader.Colour(s, x);
      if (look.opaque) {
        d[0] = c[0], d[1] = c[1], d[2] = c[2];
      } else {
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(take[c[k]] + keep[d[k]]);
      }
    }
  });
}

// Mode 1: the mask's blue byte m (0 opaque, 255 transparent) sits `maskOffset`
// columns to the right of each image pixel.
void AlphaRows(const Surface& src, Surface& dest, const Area& a, const Look& look, bool text,
               int64_t maskOffset) {
  const Products& byAlpha = kProducts[look.alpha];
  ForEachRow(src, dest, a, [&](uint8_t* d, const uint8_t* s) {
    for (int64_t i = 0; i < a.width; ++i, d += 3) {
      const uint8_t* c = s + 3 * (a.srcX + i);
      const int m = c[3 * maskOffset];
      const Products& byMask = kProducts[m];
      if (text) {
        // Text adds its colour over the dimmed picture.
        for (int k = 0; k < 3; ++k)
          d[k] = AddClamped(byMask[d[k]], look.opaque ? c[k] : byAlpha[c[k]]);
      } else {
        const int e = look.opaque ? 255 - m : byAlpha[255 - m];
        // Masks are mostly fully on or off: the formula then keeps d or gives s.
        if (e == 0) continue;
        if (e == 255) {
          d[0] = c[0], d[1] = c[1], d[2] = c[2];
          continue;
        }
        const Products& take = kProducts[e];
        const Products& keep = kProducts[255 - e];
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(take[c[k]] + keep[d[k]]);
      }
    }
  });
}

// The sprite's rectangle on the destination, clipped to the clip rectangle,
// the destination and the screen; false when nothing is left.
bool ClipSprite(int64_t x, int64_t y, int64_t width, int64_t height, const PixelRect* clip,
                const Surface& dest, int screenWidth, int screenHeight, Area& out) {
  int64_t x1 = std::max<int64_t>(x, 0), y1 = std::max<int64_t>(y, 0);
  int64_t x2 =
      std::min<int64_t>({x + width - 1, int64_t{dest.Width()} - 1, int64_t{screenWidth} - 1});
  int64_t y2 =
      std::min<int64_t>({y + height - 1, int64_t{dest.Height()} - 1, int64_t{screenHeight} - 1});
  if (clip) {
    x1 = std::max<int64_t>(x1, clip->x1), y1 = std::max<int64_t>(y1, clip->y1);
    x2 = std::min<int64_t>(x2, clip->x2), y2 = std::min<int64_t>(y2, clip->y2);
  }
  if (x1 > x2 || y1 > y2) return false;
  out.destX = x1, out.destY = y1;
  out.srcX = x1 - x, out.srcY = y1 - y;
  out.width = x2 - x1 + 1, out.height = y2 - y1 + 1;
  return true;
}

template <class Reader>
void BlitCell(const Reader& reader, const SpriteImage& image, Depth depth, Surface& dest,
              const Area& a) {
  const Surface& src = image.surface;
  Look look = LookOf(image.alpha);
  bool keyed = true;
  switch (image.transMode) {
    case kTransAlpha:
      if constexpr (std::is_same_v<Reader, TrueColour>)
        AlphaRows(src, dest, a, look, image.stringImage != 0, image.VisibleCellWidth());
      return;
    case kTransLeftUp:
      look.key = CornerKey(src, depth, 0);
      break;
    case kTransRightUp:
      look.key = CornerKey(src, depth, src.Width() - 1);
      break;
    case kTransKey:
      look.key = RecordKey(image, depth);
      break;
    default:
      keyed = false;
      break;  // copy, and any unknown mode
  }
  PlainRows(reader, src, dest, a, look, keyed);
}

// ---- The rotating blit ----

// A 16.16 fixed-point value of a real, truncated, kept far from the limits
// of 64 bits whatever the scales.
int64_t ToFixed(double v) {
  constexpr double kLimit = 4.0e18;
  return static_cast<int64_t>(std::clamp(v * 65536.0, -kLimit, kLimit));
}

struct Steps {
  double ux = 0, uy = 0, vx = 0, vy = 0;
};

// v x 100 / scale, the factor left out at 100 percent.
double Scaled(double v, int scale) {
  return scale == 100 ? v : v * 100 / scale;
}

Steps StepsOf(int xScale, int yScale, int rotation) {
  const double theta = -(rotation % 360) * 0.017453292519943278;
  // The last bits of the sine and cosine of a quarter turn are noise; left
  // in, they would shift whole rows of a picture turned by 90 degrees.
  auto clean = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
  const double c = clean(std::cos(theta)), s = clean(std::sin(theta));
  return {Scaled(c, xScale), Scaled(-s, yScale), Scaled(s, xScale), Scaled(c, yScale)};
}

// What one source pixel gives: its colour and opacity, or nothing (keyed).
struct SourceSample {
  const uint8_t* colour = nullptr;
  int e = 0;
};

template <class Reader>
struct RotatedSource {
  const Reader& reader;
  const uint8_t* top;  // the top row; rows lie bottom-up, `stride` bytes apart
  int64_t stride = 0;
  int64_t cellX = 0, width = 0;
  int32_t mode = kTransCopy;
  bool keyed = false;
  int32_t key = -1;
  int alpha = 255;  // 255 for opaque

  SourceSample At(int64_t px, int64_t py) const {
    const uint8_t* row = top - stride * py;
    const int64_t x = cellX + px;
    if (mode == kTransAlpha) {
      const int m = row[3 * (x + width)];
      return {reader.Colour(row, x), alpha >= 255 ? 255 - m : kProducts[255 - m][alpha]};
    }
    if (keyed && Reader::KeyOf(row, x) == key) return {};
    return {reader.Colour(row, x), alpha};
  }
};

template <int kOp>
void BlendPixel(uint8_t* d, const SourceSample& s) {
  const uint8_t* c = s.colour;
  if (kOp == kOpNormal && s.e == 255) {
    d[0] = c[0], d[1] = c[1], d[2] = c[2];  // s x 255 / 255 + d x 0 / 255
    return;
  }
  const Products& take = kProducts[s.e];
  const Products& keep = kProducts[255 - s.e];
  for (int k = 0; k < 3; ++k) {
    const int part = take[c[k]];
    if constexpr (kOp == kOpAdd)
      d[k] = AddClamped(d[k], part);
    else if constexpr (kOp == kOpSubtract)
      d[k] = static_cast<uint8_t>(std::max(0, d[k] - part));
    else
      d[k] = static_cast<uint8_t>(part + keep[d[k]]);
  }
}

struct Box {
  int64_t x1, y1, x2, y2;  // right and bottom exclusive
};

template <int kOp, class Reader>
void RotatedRows(const RotatedSource<Reader>& source, Surface& dest, const Box& box,
                 const Box& clip, int64_t startX, int64_t startY, const Steps& st, int64_t height) {
  const int64_t ux = ToFixed(st.ux), uy = ToFixed(st.uy);
  const int64_t vx = ToFixed(st.vx), vy = ToFixed(st.vy);
  const int64_t limitX = source.width << 16, limitY = height << 16;
  // The walk is counted from the box's corner, so that a clipped part maps
  // to the same source pixels as the whole: k steps of the fixed-point walk
  // are exactly k times the step.
  const int64_t skipRows = clip.y1 - box.y1, skipColumns = clip.x1 - box.x1;
  startX += skipRows * vx + skipColumns * ux;
  startY += skipRows * vy + skipColumns * uy;
  for (int64_t y = clip.y1; y < clip.y2; ++y, startX += vx, startY += vy) {
    uint8_t* d = dest.Row(static_cast<int>(y)) + 3 * clip.x1;
    int64_t sx = startX, sy = startY;
    int64_t lastX = -1, lastY = -1;
    SourceSample sample;
    for (int64_t x = clip.x1; x < clip.x2; ++x, d += 3, sx += ux, sy += uy) {
      if (sx < 0 || sy < 0 || sx >= limitX || sy >= limitY) continue;
      const int64_t px = sx >> 16, py = sy >> 16;
      // Neighbouring pixels often map to one source pixel when enlarging.
      if (px != lastX || py != lastY) sample = source.At(px, py), lastX = px, lastY = py;
      if (sample.colour) BlendPixel<kOp>(d, sample);
    }
  }
}

template <class Reader>
void BlitRotatedWith(const Reader& reader, const SpriteImage& image, Depth depth, Surface& dest,
                     int cx, int cy, int xScale, int yScale, int rotation, int op,
                     const PixelRect* clipRect) {
  const Surface& src = image.surface;
  const int cells = std::max(1, image.cellCount);
  const int64_t cellWidth = src.Width() / cells;
  const int64_t w = image.VisibleCellWidth(), h = src.Height();
  if (w <= 0) return;
  const int64_t cellX = std::clamp(image.cell, 0, cells - 1) * cellWidth;

  RotatedSource<Reader> source{reader, src.Row(0), src.Stride(), cellX, w};
  source.mode = image.transMode;
  source.alpha = image.alpha == -1 ? 255 : std::clamp(image.alpha, 0, 255);
  source.keyed = true;
  switch (image.transMode) {
    case kTransAlpha:
      source.keyed = false;
      break;
    case kTransLeftUp:
      source.key = CornerKey(src, depth, cellX);
      break;
    case kTransRightUp:
      source.key = CornerKey(src, depth, cellX + w - 1);
      break;
    case kTransKey:
      source.key = RecordKey(image, depth);
      break;
    default:
      source.keyed = false;
      break;
  }

  const double hy = static_cast<double>(h * yScale) * 0.01;
  const double wx = static_cast<double>(w * xScale) * 0.01;
  const int64_t radius = static_cast<int64_t>(std::sqrt(hy * hy + wx * wx) * 0.5);
  const Box box{std::max<int64_t>(int64_t{cx} - radius, 0),
                std::max<int64_t>(int64_t{cy} - radius, 0),
                std::min<int64_t>(int64_t{cx} + radius, dest.Width()),
                std::min<int64_t>(int64_t{cy} + radius, dest.Height())};
  if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
  const Box clip = clipRect == nullptr ? box
                                       : Box{std::max<int64_t>(box.x1, clipRect->x1),
                                             std::max<int64_t>(box.y1, clipRect->y1),
                                             std::min<int64_t>(box.x2, int64_t{clipRect->x2} + 1),
                                             std::min<int64_t>(box.y2, int64_t{clipRect->y2} + 1)};
  if (clip.x1 >= clip.x2 || clip.y1 >= clip.y2) return;

  const Steps st = StepsOf(xScale, yScale, rotation);
  const double dx = static_cast<double>(box.x1 - cx), dy = static_cast<double>(box.y1 - cy);
  const int64_t startX = ToFixed(dx * st.ux + dy * st.vx + static_cast<double>(w / 2));
  const int64_t startY = ToFixed(dx * st.uy + dy * st.vy + static_cast<double>(h / 2));
  switch (op) {
    case kOpAdd:
      return RotatedRows<kOpAdd>(source, dest, box, clip, startX, startY, st, h);
    case kOpSubtract:
      return RotatedRows<kOpSubtract>(source, dest, box, clip, startX, startY, st, h);
    default:  // normal, and any unknown operation
      return RotatedRows<kOpNormal>(source, dest, box, clip, startX, startY, st, h);
  }
}

// ---- Colour effects ----

void InvertRow(uint8_t* p, int64_t bytes) {
  for (int64_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
}

void MonochromeRow(uint8_t* p, int64_t pixels, const Products& b, const Products& g,
                   const Products& r) {
  for (int64_t i = 0; i < pixels; ++i, p += 3) {
    const int grey = (p[0] + p[1] + p[2]) / 3;
    p[0] = b[grey], p[1] = g[grey], p[2] = r[grey];
  }
}

}  // namespace

const uint8_t* MultiplyTable() {
  return kProducts[0].data();
}

void BlitSprite(SpriteImage& image, Surface& dest, const PixelRect* clip, int x, int y,
                int screenWidth, int screenHeight) {
  if (!image.Loaded()) return;
  const int cells = std::max(1, image.cellCount);
  if (image.cell > cells - 1) image.cell = cells - 1;
  const Depth depth = DepthOf(image.surface);
  if (depth == Depth::kNone || !IsDestination(dest)) return;
  if (depth == Depth::kPalette && image.transMode == kTransAlpha) return;
  const int64_t visible = image.VisibleCellWidth();
  if (visible <= 0) return;

  Area a;
  if (!ClipSprite(x, y, visible, image.surface.Height(), clip, dest, screenWidth, screenHeight, a))
    return;
  const int64_t cellX = int64_t{std::max(0, image.cell)} * (image.surface.Width() / cells);
  a.srcX += cellX;
  if (depth == Depth::kPalette)
    BlitCell(Paletted{image.surface.palette.data()}, image, depth, dest, a);
  else
    BlitCell(TrueColour{}, image, depth, dest, a);
}

void BlitRotated(const SpriteImage& image, Surface& dest, int cx, int cy, int xScale, int yScale,
                 int rotation, int op, const PixelRect* clip) {
  if (xScale <= 0 || yScale <= 0 || !image.Loaded() || !IsDestination(dest)) return;
  const Depth depth = DepthOf(image.surface);
  if (depth == Depth::kNone) return;
  if (depth == Depth::kPalette && image.transMode == kTransAlpha) return;
  if (depth == Depth::kPalette)
    BlitRotatedWith(Paletted{image.surface.palette.data()}, image, depth, dest, cx, cy, xScale,
                    yScale, rotation, op, clip);
  else
    BlitRotatedWith(TrueColour{}, image, depth, dest, cx, cy, xScale, yScale, rotation, op, clip);
}

void ApplyColourEffects(Surface& dest, const PixelRect& rect, const ColourEffects& effects) {
  if (!IsDestination(dest)) return;
  const int64_t x1 = std::max(rect.x1, 0), y1 = std::max(rect.y1, 0);
  const int64_t x2 = std::min(rect.x2, dest.Width() - 1), y2 = std::min(rect.y2, dest.Height() - 1);
  if (x1 > x2 || y1 > y2) return;
  const Products& b = kProducts[std::clamp(effects.monoB, 0, 255)];
  const Products& g = kProducts[std::clamp(effects.monoG, 0, 255)];
  const Products& r = kProducts[std::clamp(effects.monoR, 0, 255)];
  const int64_t pixels = x2 - x1 + 1;
  for (int64_t y = y1; y <= y2; ++y) {
    uint8_t* p = dest.Row(static_cast<int>(y)) + 3 * x1;
    if (effects.negative == 1) InvertRow(p, 3 * pixels);
    if (effects.monochrome) MonochromeRow(p, pixels, b, g, r);
    if (effects.negative == 2) InvertRow(p, 3 * pixels);
  }
}

}  // namespace vrt

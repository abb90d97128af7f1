// Direct drawing: the commands that paint into the screen copy past the
// layer scene (shown with `draw`), copy the window back into it, and the
// colour gradation of a sprite's picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/commands.h"
#include "core/engine.h"
#include "graphics/blit.h"
#include "graphics/compose.h"
#include "graphics/drawing.h"
#include "graphics/graphics.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "script/readers.h"

namespace vrt {
namespace {

// Blends one channel as the alpha mode does: mask m (0 opaque), whole-image
// alpha (255 or more: the opaque formula), text images adding.
struct MaskBlend {
  int alpha = 255;
  bool text = false;
  uint8_t operator()(int s, int d, int m) const {
    if (alpha >= 255) {
      if (text) return static_cast<uint8_t>(std::min(255, s + Multiply(d, m)));
      return static_cast<uint8_t>(Multiply(s, 255 - m) + Multiply(d, m));
    }
    if (text) return static_cast<uint8_t>(std::min(255, Multiply(d, m) + Multiply(s, alpha)));
    const int e = Multiply(alpha, 255 - m);
    return static_cast<uint8_t>(Multiply(s, e) + Multiply(d, 255 - e));
  }
};

// A 16.16 fixed-point value, truncated; kept in 64 bits so that the sums
// along a row never wrap.
int64_t Trunc16(double v) {
  const double scaled = std::trunc(v * 65536.0);
  return static_cast<int64_t>(std::clamp(scaled, -4.0e15, 4.0e15));
}

}  // namespace

void DrawMatrix(const SpriteImage& image, Surface& dest, int x, int y, int a, int b, int c, int d) {
  const Surface& src = image.surface;
  if (!src.loaded || src.BitCount() != 24 || !dest.loaded || dest.BitCount() != 24) return;
  const double det = static_cast<double>(int64_t{a} * d) * 0.000001 -
                     static_cast<double>(int64_t{b} * c) * 0.000001;
  if (std::fabs(det) < 0.001) return;
  const int cells = std::max(image.cellCount, 1);
  const int w = image.VisibleCellWidth(), h = src.Height();
  if (w <= 0 || h <= 0) return;
  const int cell = std::clamp(image.cell, 0, cells - 1);
  const int64_t cellLeft = int64_t{cell} * (src.Width() / cells);
  const bool alphaMode = image.transMode == kTransAlpha;
  // Half extents of the destination box, truncating towards zero.
  const int64_t halfW = std::llabs(int64_t{a} * w / 2000) + std::llabs(int64_t{b} * h / 2000) + 2;
  const int64_t halfH = std::llabs(int64_t{c} * w / 2000) + std::llabs(int64_t{d} * h / 2000) + 2;
  const int64_t x1 = std::max<int64_t>(x - halfW, 0),
                x2 = std::min<int64_t>(x + halfW, dest.Width());
  const int64_t y1 = std::max<int64_t>(y - halfH, 0),
                y2 = std::min<int64_t>(y + halfH, dest.Height());
  if (x1 >= x2 || y1 >= y2) return;
  const double k = 1000.0 * det;
  const double dx0 = static_cast<double>(x1 - x), dy0 = static_cast<double>(y1 - y);
  int64_t rowSx = Trunc16(w / 2 + (d * dx0 + b * dy0) / k);
  int64_t rowSy = Trunc16(h / 2 + (c * dx0 + a * dy0) / k);
  const int64_t stepSxX = Trunc16(d / k), stepSyX = Trunc16(c / k);
  const int64_t stepSxY = Trunc16(b / k), stepSyY = Trunc16(a / k);
  const int64_t limX = int64_t{w} * 65536, limY = int64_t{h} * 65536;
  const MaskBlend blend{image.alpha < 0 ? 255 : image.alpha, image.stringImage != 0};
  for (int64_t dy = y1; dy < y2; ++dy) {
    int64_t sx = rowSx, sy = rowSy;
    uint8_t* out = dest.Row(static_cast<int>(dy));
    int64_t lastSource = -1;
    std::array<uint8_t, 3> last{};
    for (int64_t dx = x1; dx < x2; ++dx, sx += stepSxX, sy += stepSyX) {
      uint8_t* p = out + 3 * dx;
      if (sx < 0 || sx >= limX || sy < 0 || sy >= limY) {
        lastSource = -1;
        continue;
      }
      const int px = static_cast<int>(sx >> 16), py = static_cast<int>(sy >> 16);
      const int64_t source = int64_t{py} * w + px;
      if (source != lastSource) {
        const uint8_t* row = src.Row(py);
        const uint8_t* s = row + 3 * (cellLeft + px);
        const int m = alphaMode ? row[3 * (cellLeft + px + w)] : 0;
        for (int ch = 0; ch < 3; ++ch) last[ch] = blend(s[ch], p[ch], m);
        lastSource = source;
      }
      std::memcpy(p, last.data(), 3);
    }
    rowSx += stepSxY;
    rowSy += stepSyY;
  }
}

bool ApplyGradation(SpriteImage& image, const Gradation& g) {
  Surface& s = image.surface;
  if (!s.loaded || s.BitCount() != 24) return false;
  const int w = std::min(image.VisibleCellWidth(), s.Width()), h = s.Height();
  const bool mask = image.transMode == kTransAlpha && 2 * int64_t{w} <= s.Width();
  auto isKey = [&](const uint8_t* p) { return p[0] == g.keyB && p[1] == g.keyG && p[2] == g.keyR; };
  auto rowHasKey = [&](int y) {
    const uint8_t* row = s.Row(y);
    for (int x = 0; x < w; ++x)
      if (isKey(row + 3 * x)) return true;
    return false;
  };
  int first = -1, last = -1;
  for (int y = 0; y < h && first < 0; ++y)
    if (rowHasKey(y)) first = y;
  if (first < 0) return false;
  for (int y = h - 1; y >= first && last < 0; --y)
    if (rowHasKey(y)) last = y;
  const int span = last - first;
  auto lerp = [&](int32_t from, int32_t to, int y) {
    const int64_t v = span == 0 ? from : from + (int64_t{to} - from) * (y - first) / span;
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
  };
  const uint8_t alpha = static_cast<uint8_t>(std::clamp(g.alpha, 0, 255));
  for (int y = first; y <= last; ++y) {
    const uint8_t colour[3] = {lerp(g.b1, g.b2, y), lerp(g.g1, g.g2, y), lerp(g.r1, g.r2, y)};
    uint8_t* row = s.Row(y);
    for (int x = 0; x < w; ++x) {
      uint8_t* p = row + 3 * x;
      if (!isKey(p)) continue;
      std::memcpy(p, colour, 3);
      if (mask) std::memset(row + 3 * (x + w), alpha, 3);
    }
  }
  return true;
}

namespace {

template <size_t N>
std::array<int32_t, N> ReadNumbers(Engine& e) {
  std::array<int32_t, N> v{};
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) ExpectComma(e);
    v[i] = EvalNumber(e);
  }
  return v;
}

Surface& ScreenCopy(Engine& e) {
  EnsureDisplayImages(e);
  return e.graphics.screenCopy.surface;
}

Sprite* SpriteAt(Engine& e, int32_t n) {
  if (n < 0 || n >= kSpriteCount) return nullptr;
  return &e.graphics.sprites[static_cast<size_t>(n)];
}

int32_t ClampCell(const SpriteImage& image, int32_t cell) {
  return std::clamp(cell, 0, std::max(image.cellCount, 1) - 1);
}

void Fill(Surface& s, uint8_t r, uint8_t g, uint8_t b) {
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* p = s.Row(y);
    for (int x = 0; x < s.Width(); ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

// Copies the overlapping top-left part of `from` into `to` (both 24-bit).
void CopyTopLeft(const Surface& from, Surface& to) {
  if (!from.loaded || from.BitCount() != 24 || !to.loaded || to.BitCount() != 24) return;
  const int w = std::min(from.Width(), to.Width()), h = std::min(from.Height(), to.Height());
  for (int y = 0; y < h; ++y) std::memcpy(to.Row(y), from.Row(y), 3 * static_cast<size_t>(w));
}

void cmd_drawclear(Engine& e) {
  FillBlack(ScreenCopy(e));
}

// drawfill r, g, b
void cmd_drawfill(Engine& e) {
  const auto [r, g, b] = ReadNumbers<3>(e);
  auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
  Fill(ScreenCopy(e), byte(r), byte(g), byte(b));
}

void cmd_drawbg(Engine& e) {
  CopyTopLeft(e.graphics.background.surface, ScreenCopy(e));
}

// drawbg2 cx, cy, x scale, y scale, rotation: the background as one opaque
// cell through the rotating blit.
void cmd_drawbg2(Engine& e) {
  const auto [cx, cy, xs, ys, rot] = ReadNumbers<5>(e);
  Surface& dest = ScreenCopy(e);
  SpriteImage& bg = e.graphics.background;
  const int32_t mode = bg.transMode, cells = bg.cellCount, cell = bg.cell, alpha = bg.alpha;
  bg.transMode = kTransCopy;
  bg.cellCount = 1;
  bg.cell = 0;
  bg.alpha = 255;
  BlitRotated(bg, dest, cx, cy, xs, ys, rot, kOpNormal);
  bg.transMode = mode;
  bg.cellCount = cells;
  bg.cell = cell;
  bg.alpha = alpha;
}

// drawsp n, cell, alpha, x, y: the cell and alpha stay set on the sprite.
void cmd_drawsp(Engine& e) {
  const auto [n, cell, alpha, x, y] = ReadNumbers<5>(e);
  Surface& dest = ScreenCopy(e);
  Sprite* s = SpriteAt(e, n);
  if (s == nullptr) return;
  s->image.cell = ClampCell(s->image, cell);
  s->image.alpha = std::clamp(alpha, 0, 255);
  BlitSprite(s->image, dest, nullptr, x, y, e.host.screenWidth, e.host.screenHeight);
}

// Sets sprite n's cell (it stays set) and draws it with `alpha` for this
// drawing only.
template <typename Draw>
void DrawSpriteWithAlpha(Engine& e, int32_t n, int32_t cell, int32_t alpha, Draw draw) {
  Surface& dest = ScreenCopy(e);
  Sprite* s = SpriteAt(e, n);
  if (s == nullptr) return;
  s->image.cell = ClampCell(s->image, cell);
  const int32_t kept = s->image.alpha;
  s->image.alpha = std::clamp(alpha, 0, 255);
  draw(s->image, dest);
  s->image.alpha = kept;
}

// drawsp2 n, cell, alpha, cx, cy, x scale, y scale, rotation
void cmd_drawsp2(Engine& e) {
  // n, cell, alpha, cx, cy, x scale, y scale, rotation (an array, not
  // bindings, so that the lambda may use them under every compiler)
  const auto v = ReadNumbers<8>(e);
  DrawSpriteWithAlpha(e, v[0], v[1], v[2], [&v](SpriteImage& image, Surface& dest) {
    BlitRotated(image, dest, v[3], v[4], v[5], v[6], v[7], kOpNormal);
  });
}

// drawsp3 n, cell, alpha, x, y, a, b, c, d (thousandths)
void cmd_drawsp3(Engine& e) {
  // n, cell, alpha, x, y, a, b, c, d
  const auto v = ReadNumbers<9>(e);
  DrawSpriteWithAlpha(e, v[0], v[1], v[2], [&v](SpriteImage& image, Surface& dest) {
    DrawMatrix(image, dest, v[3], v[4], v[5], v[6], v[7], v[8]);
  });
}

// drawtext: the text window layer as the composition draws it, while
// display text is allowed.
void cmd_drawtext(Engine& e) {
  Surface& dest = ScreenCopy(e);
  if (e.text.textModeAllowed == 0) return;
  DrawTextWindowLayer(e, dest, PixelRect{0, 0, e.host.screenWidth - 1, e.host.screenHeight - 1});
}

void cmd_draw(Engine& e) {
  EnsureDisplayImages(e);
  PaintWindow(e, PixelRect{0, 0, e.host.screenWidth - 1, e.host.screenHeight - 1});
}

void cmd_ofscpy(Engine& e) {
  CaptureWindow(e, ScreenCopy(e));
}

// bgcopy: the window into the screen copy, the screen copy into the
// background (a screen-size opaque picture) named "*bgcpy".
void cmd_bgcopy(Engine& e) {
  Surface& copy = ScreenCopy(e);
  CaptureWindow(e, copy);
  SpriteImage& bg = e.graphics.background;
  bg.Reset();
  bg.surface = copy;
  bg.transMode = kTransCopy;
  e.graphics.backgroundName = "*bgcpy";
}

// sp_rgb_gradation n, r1, g1, b1, r2, g2, b2, key r, key g, key b, alpha
// (n -1: the text window's picture)
void cmd_sp_rgb_gradation(Engine& e) {
  const auto v = ReadNumbers<11>(e);
  const Gradation g{v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]};
  if (v[0] == -1) {
    TextWindow& w = e.text.window;
    if (ApplyGradation(w.windowImage, g))
      MarkDirty(e, w.windowLeft, w.windowTop, w.windowRight, w.windowBottom);
    return;
  }
  Sprite* s = SpriteAt(e, v[0]);
  if (s == nullptr) return;
  if (ApplyGradation(s->image, g)) MarkSpriteDirty(e, v[0]);
}

constexpr CommandRow kRows[] = {
    {"drawclear", Avail::RunOnly, cmd_drawclear},
    {"drawfill", Avail::RunOnly, cmd_drawfill},
    {"drawbg", Avail::RunOnly, cmd_drawbg},
    {"drawbg2", Avail::RunOnly, cmd_drawbg2},
    {"drawsp", Avail::RunOnly, cmd_drawsp},
    {"drawsp2", Avail::RunOnly, cmd_drawsp2},
    {"drawsp3", Avail::RunOnly, cmd_drawsp3},
    {"drawtext", Avail::RunOnly, cmd_drawtext},
    {"draw", Avail::RunOnly, cmd_draw},
    {"bgcopy", Avail::RunOnly, cmd_bgcopy},
    {"bgcpy", Avail::RunOnly, cmd_bgcopy},
    {"ofscpy", Avail::RunOnly, cmd_ofscpy},
    {"ofscopy", Avail::RunOnly, cmd_ofscpy},
    {"sp_rgb_gradation", Avail::RunOnly, cmd_sp_rgb_gradation},
};

}  // namespace

void AddDirectDrawCommands(CommandTable& table) {
  table.Add(kRows);
}

}  // namespace vrt

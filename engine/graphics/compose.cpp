// Rebuilding a rectangle of the screen from the layers, back to front:
// background (unless an opaque layer covers the screen), the sprites behind
// the standing images, the standing images, the sprites in front, the
// rotating sprites and the colour effects (their order swapped with window
// back on).
#include "graphics/compose.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/engine.h"
#include "graphics/blit.h"
#include "graphics/products.h"
#include "text/display_glyphs.h"

namespace vrt {
namespace {

// Both ends are inclusive, so a low end above the high end hides no sprite.
bool InHiddenRange(const SceneSettings& s, int n) {
  return n >= s.hiddenLow && n <= s.hiddenHigh;
}

// A tag starting with '*' marks a sprite drawn by the drawLayer hook instead of being blitted; the
// rest of the tag is read as the hook's layer number.
bool IsLayer(const Sprite& s) {
  return !s.tag.empty() && s.tag[0] == '*';
}

// Whether the sprite steps will draw sprite n.
bool SpriteDrawn(const GraphicsState& g, int n) {
  // n must lie in 0..kSpriteCount-1, since the sprite table is indexed without a check.
  const Sprite& s = g.sprites[static_cast<size_t>(n)];
  return !g.scene.allSpritesHidden && !s.tag.empty() && s.visible != 0 &&
         !InHiddenRange(g.scene, n);
}

// Only copy mode can hide what lies behind it; the sums run in 64 bits so that large positions
// cannot overflow. Example: x = -10, cell width 650 and screen width 640 give 640 >= 640, which
// counts as covering.
bool CoversScreen(const SpriteImage& image, int x, int y, int w, int h) {
  return image.transMode == kTransCopy && x <= 0 && y <= 0 &&
         int64_t{x} + image.VisibleCellWidth() >= w && int64_t{y} + image.surface.Height() >= h;
}

// The standing-image slots in drawing order (back first): the order
// string's first three letters from the last to the first, or left,
// centre, right. -1 for a letter that names no slot.
int StandingOrder(const std::string& order, int out[3]) {
  // An empty order draws left, centre and right, with right in front.
  if (order.empty()) {
    out[0] = 0, out[1] = 1, out[2] = 2;
    return 3;
  }
  // Only the first three letters count; a shorter string draws fewer slots.
  const int count = static_cast<int>(std::min<size_t>(order.size(), 3));
  for (int i = 0; i < count; ++i) {
    // The letters are read backwards because the first letter is the front-most slot. Example:
    // "rcl" gives out = {2, 1, 0}.
    switch (order[static_cast<size_t>(count - 1 - i)]) {
      case 'l':
      case 'L':
        out[i] = 0;
        break;
      case 'c':
      case 'C':
        out[i] = 1;
        break;
      case 'r':
      case 'R':
        out[i] = 2;
        break;
      default:
        out[i] = -1;
        break;
    }
  }
  return count;
}

// noEraseMan keeps the standing images drawn even while every sprite is hidden.
bool StandingDrawn(const Engine& e) {
  return !e.graphics.scene.allSpritesHidden || e.text.noEraseMan != 0;
}

// When this is true, CopyBackground is skipped and the covering image must overwrite every pixel
// of the rectangle. Sprites qualify only with alpha exactly 255; standing images also qualify with
// -1.
bool BackgroundCovered(const Engine& e) {
  const GraphicsState& g = e.graphics;
  const int w = e.host.screenWidth, h = e.host.screenHeight;
  for (int n = 0; n < kSpriteCount; ++n) {
    const Sprite& s = g.sprites[static_cast<size_t>(n)];
    if (!SpriteDrawn(g, n) || IsLayer(s)) continue;
    if (s.image.alpha == 255 && CoversScreen(s.image, s.x, s.y, w, h)) return true;
  }
  if (!StandingDrawn(e)) return false;
  int order[3];
  const int count = StandingOrder(g.scene.humanOrder, order);
  for (int i = 0; i < count; ++i) {
    if (order[i] < 0) continue;
    const StandingImage& s = g.standing[order[i]];
    if (!s.image.Loaded()) continue;
    if ((s.image.alpha == -1 || s.image.alpha == 255) && CoversScreen(s.image, s.x, s.y, w, h))
      return true;
  }
  return false;
}

void CopyBackground(Engine& e, const PixelRect& r) {
  GraphicsState& g = e.graphics;
  Surface& dest = g.composition.surface;
  const Surface& bg = g.background.surface;
  // An X offset of -1 means no shift, and both offsets then count as 0.
  const bool shifted = g.scene.bgOffsetX != -1;
  const int offX = shifted ? g.scene.bgOffsetX : 0, offY = shifted ? g.scene.bgOffsetY : 0;
  // With an area set the background is limited to its size.
  const int limitW = shifted && g.scene.bgAreaWidth > 0 ? g.scene.bgAreaWidth : bg.Width();
  const int limitH = shifted && g.scene.bgAreaHeight > 0 ? g.scene.bgAreaHeight : bg.Height();
  const int shownW = std::min(bg.Width(), limitW), shownH = std::min(bg.Height(), limitH);
  for (int y = r.y1; y <= r.y2; ++y) {
    uint8_t* row = dest.Row(y) + 3 * r.x1;
    const size_t bytes = 3 * static_cast<size_t>(r.x2 - r.x1 + 1);
    // A shifted or non-24-bit background first blacks out the row, so the columns the background
    // does not reach stay black.
    if (shifted || bg.BitCount() != 24) std::memset(row, 0, bytes);
    // The script chooses the area's place: computed in 64 bits.
    const int64_t sy = int64_t{y} - offY;
    // Rows above or below the shown area, and backgrounds that cannot be copied, keep the cleared
    // row.
    if (!bg.loaded || bg.BitCount() != 24 || sy < 0 || sy >= shownH) continue;
    // The part of the row that the background holds.
    const int64_t x1 = std::max<int64_t>(r.x1, offX);
    // Example: offX = 100, shownW = 200 and a full 640-wide row give columns 100..299, read from
    // source column 0.
    const int64_t x2 = std::min<int64_t>(r.x2, int64_t{offX} + shownW - 1);
    if (x1 > x2) continue;
    std::memcpy(dest.Row(y) + 3 * x1, bg.Row(static_cast<int>(sy)) + 3 * (x1 - offX),
                3 * static_cast<size_t>(x2 - x1 + 1));
  }
}

// The compatibility mode mode_alba leaves sprites 0-9, the bars and the
// numbers out while the right-click menu hides the window.
bool AlbaHiding(const Engine& e) {
  // Both flags must be set.
  return e.text.modeAlba != 0 && e.text.windowHiddenByMenu != 0;
}

// The loop runs from the higher sprite number down, so lower numbers are drawn later and lie in
// front. With AlbaHiding, `to` is raised to 10, which leaves sprites 0..9 out.
void DrawSprites(Engine& e, int from, int to, const PixelRect& r) {
  GraphicsState& g = e.graphics;
  if (g.scene.allSpritesHidden) return;
  if (AlbaHiding(e)) to = std::max(to, 10);
  for (int n = from; n >= to; --n) {
    if (!SpriteDrawn(g, n)) continue;
    Sprite& s = g.sprites[static_cast<size_t>(n)];
    if (IsLayer(s)) {
      if (e.hooks.drawLayer != nullptr) {
        // The hook receives right and bottom edges that are exclusive, hence the +1.
        int32_t rect[4] = {r.x1, r.y1, r.x2 + 1, r.y2 + 1};
        // atoi gives 0 for a tag with no number after the '*'.
        e.hooks.drawLayer(e, std::atoi(s.tag.c_str() + 1), g.composition.surface.pixels.data(),
                          rect);
      }
      continue;
    }
    // The blit is clipped to the composed rectangle, so pixels outside it are left untouched.
    BlitSprite(s.image, g.composition.surface, &r, s.x, s.y, e.host.screenWidth,
               e.host.screenHeight);
  }
}

void DrawStanding(Engine& e, const PixelRect& r) {
  GraphicsState& g = e.graphics;
  if (!StandingDrawn(e)) return;
  int order[3];
  const int count = StandingOrder(g.scene.humanOrder, order);
  for (int i = 0; i < count; ++i) {
    if (order[i] < 0) continue;
    StandingImage& s = g.standing[order[i]];
    if (!s.image.Loaded()) continue;
    BlitSprite(s.image, g.composition.surface, &r, s.x, s.y, e.host.screenWidth,
               e.host.screenHeight);
  }
}

void DrawRotating(Engine& e, const PixelRect& r) {
  GraphicsState& g = e.graphics;
  if (g.scene.allRotatingHidden) return;
  // Rotating sprites are also drawn from the highest number down, which puts number 0 on top.
  for (int n = kRotatingSpriteCount - 1; n >= 0; --n) {
    const RotatingSprite& s = g.rotating[static_cast<size_t>(n)];
    if (s.tag.empty() || s.visible == 0 || !s.image.Loaded()) continue;
    BlitRotated(s.image, g.composition.surface, s.cx, s.cy, s.xScale, s.yScale, s.rotation, s.op,
                &r);
  }
}

void DrawColourEffects(Engine& e, const PixelRect& r) {
  const SceneSettings& s = e.graphics.scene;
  // When both effects are off, the rectangle is never walked.
  if (s.negative == 0 && !s.monochrome) return;
  ColourEffects effects;
  effects.negative = s.negative;
  effects.monochrome = s.monochrome;
  effects.monoR = s.monoR;
  effects.monoG = s.monoG;
  effects.monoB = s.monoB;
  ApplyColourEffects(e.graphics.composition.surface, r, effects);
}

// The bars of the bar displays: a filled box of width x value / maximum.
void DrawBars(Engine& e, const PixelRect& r) {
  Surface& dest = e.graphics.composition.surface;
  for (const BarSlot& s : e.text.bars) {
    // An x of -1 marks an unused slot; a zero maximum is skipped because it is the divisor below.
    if (s.x == -1 || s.maximum == 0) continue;
    // Example: width 200, value 30 and maximum 120 give a 50-pixel bar. A value above the maximum
    // widens the bar, but the rectangle clip still bounds it.
    const int64_t width = int64_t{s.width} * s.value / s.maximum;
    if (width <= 0) continue;
    const int x1 = std::max<int64_t>(r.x1, s.x), x2 = std::min<int64_t>(r.x2, s.x + width - 1);
    const int y1 = std::max(r.y1, s.y), y2 = std::min<int64_t>(r.y2, int64_t{s.y} + s.height - 1);
    // The colour is packed as 0xRRGGBB, while the surface stores blue, green, red.
    const uint8_t b = s.colour & 0xFF, g = (s.colour >> 8) & 0xFF, red = (s.colour >> 16) & 0xFF;
    for (int y = y1; y <= y2; ++y) {
      uint8_t* p = dest.Row(y) + 3 * static_cast<ptrdiff_t>(x1);
      for (int x = x1; x <= x2; ++x, p += 3) {
        p[0] = b;
        p[1] = g;
        p[2] = red;
      }
    }
  }
}

// The window must be shown and text mode allowed.
bool TextWindowDrawn(const Engine& e) {
  const TextState& t = e.text;
  return t.windowShown != 0 && t.textModeAllowed != 0;
}

}  // namespace

// The window edges are inclusive and are intersected with the composed rectangle. A window colour
// of -1 draws the window image; any other colour except white scales each channel through the
// kProducts row for that channel of the colour.
void DrawTextWindowLayer(Engine& e, Surface& dest, const PixelRect& r) {
  TextState& t = e.text;
  TextWindow& w = t.window;
  const PixelRect area{std::max(r.x1, w.windowLeft), std::max(r.y1, w.windowTop),
                       std::min(r.x2, w.windowRight), std::min(r.y2, w.windowBottom)};
  if (area.x1 > area.x2 || area.y1 > area.y2) return;
  if (w.windowColour == -1) {
    if (w.windowImage.Loaded())
      BlitSprite(w.windowImage, dest, &area, w.windowLeft, w.windowTop, e.host.screenWidth,
                 e.host.screenHeight);
  } else if ((w.windowColour & 0xFFFFFF) != 0xFFFFFF) {
    const auto& mb = kProducts[w.windowColour & 0xFF];
    const auto& mg = kProducts[(w.windowColour >> 8) & 0xFF];
    const auto& mr = kProducts[(w.windowColour >> 16) & 0xFF];
    for (int y = area.y1; y <= area.y2; ++y) {
      uint8_t* p = dest.Row(y) + 3 * static_cast<ptrdiff_t>(area.x1);
      for (int x = area.x1; x <= area.x2; ++x, p += 3) {
        p[0] = mb[p[0]];
        p[1] = mg[p[1]];
        p[2] = mr[p[2]];
      }
    }
  }
  // Text and shadows are drawn only while the window is not hidden by a sprite and the text layer
  // is loaded.
  if (t.windowHiddenBySprite != 0 || !t.layer.loaded) return;
  const Surface& layer = t.layer;
  const int sw = layer.Width(), sh = layer.Height();
  // The alpha and colour planes are indexed by screen coordinates with stride sw, so the layer
  // must match the destination's size.
  if (dest.Width() != sw || dest.Height() != sh) return;
  const bool shadow = w.shadow != 0;
  const GraphicsState& g = e.graphics;
  // Text pixels lie in the window; their shadows may reach past it, but
  // only inside the composed rectangle.
  auto darken = [&](int x, int y, uint8_t a) {
    if (x < r.x1 || x > r.x2 || y < r.y1 || y > r.y2) return;
    uint8_t* p = dest.Row(y) + 3 * static_cast<ptrdiff_t>(x);
    const auto& keep = kProducts[255 - a];
    p[0] = keep[p[0]];
    p[1] = keep[p[1]];
    p[2] = keep[p[2]];
  };
  // With an offset set, the loop walks back from the rectangle to the text pixels whose shadows
  // land in it. Example: r.x1 = 100 and shadeX = 2 start at text column 98.
  if (shadow && g.shadeSet) {
    // Every text pixel whose shadow lands in the rectangle, wherever the
    // text pixel itself lies in the window.
    const int64_t x1 = std::max<int64_t>({w.windowLeft, 0, int64_t{r.x1} - g.shadeX});
    const int64_t x2 = std::min<int64_t>({w.windowRight, sw - 1, int64_t{r.x2} - g.shadeX});
    const int64_t y1 = std::max<int64_t>({w.windowTop, 0, int64_t{r.y1} - g.shadeY});
    const int64_t y2 = std::min<int64_t>({w.windowBottom, sh - 1, int64_t{r.y2} - g.shadeY});
    for (int64_t y = y1; y <= y2; ++y) {
      const uint8_t* alpha = t.alpha.data() + static_cast<size_t>(y) * sw;
      for (int64_t x = x1; x <= x2; ++x)
        if (alpha[x] != 0)
          darken(static_cast<int>(x + g.shadeX), static_cast<int>(y + g.shadeY), alpha[x]);
    }
  }
  // Without an offset, the shadow falls one pixel to the right. The main loop never visits the
  // column left of the area, so its shadow on the first column is drawn here.
  if (shadow && !g.shadeSet && area.x1 > 0) {
    // The text pixel just left of the rectangle shades its first column.
    for (int y = area.y1; y <= area.y2; ++y) {
      const uint8_t a = t.alpha[static_cast<size_t>(y) * sw + (area.x1 - 1)];
      if (a != 0) darken(area.x1, y, a);
    }
  }
  // Each text pixel keeps the destination scaled by 255 - a and adds the layer colour, saturating
  // at 255. Example: a = 255 uses row 0, leaving only the layer colour.
  for (int y = area.y1; y <= area.y2; ++y) {
    const uint8_t* alpha = t.alpha.data() + static_cast<size_t>(y) * sw;
    const uint8_t* colour = layer.Row(y);
    uint8_t* p = dest.Row(y);
    for (int x = area.x1; x <= area.x2; ++x) {
      const uint8_t a = alpha[x];
      if (a == 0) continue;
      const auto& keep = kProducts[255 - a];
      for (int c = 0; c < 3; ++c) {
        const int v = keep[p[3 * x + c]] + colour[3 * x + c];
        p[3 * x + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
      }
      // The shadow is cast on x + 1 before that pixel's own text is drawn in the next step, so the
      // shadow lies under the text rather than over it.
      if (shadow && !g.shadeSet) darken(x + 1, y, a);
    }
  }
}

// The composition surface is remade at screen size and 24 bits whenever it differs; if creation
// fails, nothing is drawn. A null area composes the whole screen.
void ComposeRect(Engine& e, const PixelRect* area) {
  GraphicsState& g = e.graphics;
  const int w = e.host.screenWidth, h = e.host.screenHeight;
  if (g.composition.surface.Width() != w || g.composition.surface.Height() != h ||
      g.composition.surface.BitCount() != 24) {
    g.composition = SpriteImage{};
    if (!CreateSurface(g.composition.surface, w, h, 24)) return;
  }
  PixelRect r = area != nullptr ? *area : PixelRect{0, 0, w - 1, h - 1};
  r.x1 = std::max(r.x1, 0);
  r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, w - 1);
  r.y2 = std::min(r.y2, h - 1);
  // A rectangle wholly off screen draws nothing.
  if (r.x1 > r.x2 || r.y1 > r.y2) return;

  if (!BackgroundCovered(e)) CopyBackground(e, r);
  // Sprites numbered above humanZ go behind the standing images; humanZ and below go in front.
  const int z = g.scene.humanZ;
  DrawSprites(e, kSpriteCount - 1, z + 1, r);
  DrawStanding(e, r);
  // With window back on, the text window is drawn before the front sprites so that they cover it,
  // and the colour effects are applied before the rotating sprites rather than after.
  if (g.scene.windowBack) {
    DrawColourEffects(e, r);
    DrawRotating(e, r);
    if (TextWindowDrawn(e)) DrawTextWindowLayer(e, g.composition.surface, r);
  }
  DrawSprites(e, z, 0, r);
  if (!g.scene.windowBack) {
    DrawRotating(e, r);
    DrawColourEffects(e, r);
  }
  // The bars and numbers are left out under the same condition that skips sprites 0..9.
  if (!AlbaHiding(e)) {
    DrawBars(e, r);
    DrawNumberDisplays(e, r);
  }
  // With window back off, the text window is drawn last, over everything else.
  if (!g.scene.windowBack && TextWindowDrawn(e)) DrawTextWindowLayer(e, g.composition.surface, r);
}

}  // namespace vrt

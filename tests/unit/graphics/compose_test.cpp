// The composition: which layer ends up in front, what is left out, the
// background's offset, the composed rectangle's limits, and where the
// colour effects fall with window back on and off.
#include "graphics/compose.h"

#include <gtest/gtest.h>

#include <array>

#include "graphics/graphics.h"
#include "support/reader_fixture.h"

namespace vrt::test {
namespace {

using Bgr = std::array<int, 3>;

Bgr At(const Surface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

SpriteImage Solid(int w, int h, Bgr c) {
  SpriteImage image;
  EXPECT_TRUE(CreateSurface(image.surface, w, h, 24));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) image.surface.Row(y)[3 * x + k] = static_cast<uint8_t>(c[k]);
  image.transMode = kTransCopy;
  return image;
}

constexpr Bgr kBack{10, 20, 30}, kA{200, 0, 0}, kB{0, 200, 0}, kC{0, 0, 200}, kD{90, 90, 90};

class Compose : public ReaderTest {
 protected:
  void SetUp() override {
    e.host.screenWidth = 64;
    e.host.screenHeight = 48;
    StartGraphicsCycle(e);
    ResetGraphicsSession(e);
    e.graphics.background = Solid(64, 48, kBack);
  }
  void PutSprite(int n, int x, int y, Bgr c) {
    Sprite& s = e.graphics.sprites[n];
    s.tag = "s";
    s.visible = 1;
    s.x = x;
    s.y = y;
    s.image = Solid(4, 4, c);
  }
  void PutStanding(int slot, int x, int y, Bgr c) {
    StandingImage& s = e.graphics.standing[slot];
    s.tag = "t";
    s.x = x;
    s.y = y;
    s.image = Solid(4, 4, c);
  }
  Bgr Composed(int x, int y) {
    ComposeRect(e, nullptr);
    return At(e.graphics.composition.surface, x, y);
  }
};

TEST_F(Compose, HumanZPutsSpritesBehindOrInFrontOfTheStandingImages) {
  PutSprite(600, 8, 8, kA);
  PutStanding(1, 8, 8, kB);
  PutSprite(10, 8, 8, kC);
  EXPECT_EQ(Composed(9, 9), kC);
  e.graphics.sprites[10].visible = 0;
  EXPECT_EQ(Composed(9, 9), kB);
  e.graphics.standing[1].image = SpriteImage{};
  EXPECT_EQ(Composed(9, 9), kA);
  // Lower numbers are in front among the sprites.
  PutSprite(700, 8, 8, kD);
  EXPECT_EQ(Composed(9, 9), kA);
  EXPECT_EQ(Composed(20, 20), kBack);
}

TEST_F(Compose, TheOrderStringDecidesWhichStandingImagesAreDrawnAndHow) {
  struct Case {
    const char* order;
    Bgr front;  // at the common position
    bool leftElsewhereDrawn;
  };
  const Case cases[] = {
      {"", kC, true},     // left, centre, right: right in front
      {"RCL", kC, true},  // taken from the last: left first, right last
      {"LCR", kA, true},  // left in front
      {"c", kB, false},   // only the centre
      {"cx", kB, false},  // any other letter draws nothing
      {"rl", kC, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    e.graphics.scene.humanOrder = c.order;
    PutStanding(0, 8, 8, kA);
    PutStanding(1, 8, 8, kB);
    PutStanding(2, 8, 8, kC);
    EXPECT_EQ(Composed(9, 9), c.front);
    // The left image moved away shows whether it is drawn at all.
    e.graphics.standing[0].x = 30;
    EXPECT_EQ(Composed(31, 9), c.leftElsewhereDrawn ? kA : kBack);
  }
}

TEST_F(Compose, HiddenSpritesAndLayersAreLeftOut) {
  PutSprite(5, 0, 0, kA);
  PutSprite(6, 10, 0, kB);
  e.graphics.scene.hiddenLow = 5;
  e.graphics.scene.hiddenHigh = 5;
  EXPECT_EQ(Composed(1, 1), kBack);
  EXPECT_EQ(Composed(11, 1), kB);
  e.graphics.scene.allSpritesHidden = true;
  EXPECT_EQ(Composed(11, 1), kBack);
  // A layer sprite calls the layer's draw function with the composed
  // rectangle, right and bottom exclusive, and never draws its picture.
  e.graphics.scene = SceneSettings{};
  PutSprite(7, 20, 0, kC);
  e.graphics.sprites[7].tag = "*12";
  static int layer = -1;
  static int32_t box[4];
  e.hooks.drawLayer = [](Engine&, int n, uint8_t*, int32_t* rect) {
    layer = n;
    std::copy(rect, rect + 4, box);
  };
  const PixelRect area{3, 4, 30, 40};
  ComposeRect(e, &area);
  EXPECT_EQ(layer, 12);
  EXPECT_EQ((std::array{box[0], box[1], box[2], box[3]}), (std::array{3, 4, 31, 41}));
  EXPECT_EQ(At(e.graphics.composition.surface, 21, 5), kBack);
}

TEST_F(Compose, OnlyTheRectangleChanges) {
  ComposeRect(e, nullptr);
  PutSprite(1, 0, 0, kA);
  const PixelRect area{2, 2, 5, 60};  // the bottom is beyond the screen
  ComposeRect(e, &area);
  const Surface& c = e.graphics.composition.surface;
  EXPECT_EQ(At(c, 1, 1), kBack);
  EXPECT_EQ(At(c, 2, 2), kA);
  EXPECT_EQ(At(c, 3, 3), kA);
  EXPECT_EQ(At(c, 1, 3), kBack);
}

TEST_F(Compose, TheBackgroundOffsetShiftsItAndBlackFillsTheRest) {
  e.graphics.background = Solid(20, 10, kB);
  e.graphics.scene.bgOffsetX = 10;
  e.graphics.scene.bgOffsetY = 5;
  EXPECT_EQ(Composed(9, 6), (Bgr{0, 0, 0}));
  EXPECT_EQ(Composed(10, 5), kB);
  EXPECT_EQ(Composed(29, 14), kB);
  EXPECT_EQ(Composed(30, 14), (Bgr{0, 0, 0}));
  EXPECT_EQ(Composed(29, 15), (Bgr{0, 0, 0}));
}

TEST_F(Compose, WindowBackMovesTheColourEffectsBehindTheFrontSprites) {
  e.graphics.scene.negative = 1;
  e.graphics.scene.humanZ = 499;
  PutSprite(600, 0, 0, kA);  // behind: always under the effects
  PutSprite(10, 10, 0, kB);  // in front
  RotatingSprite& r = e.graphics.rotating[0];
  r.tag = "r";
  r.visible = 1;
  r.cx = 30;
  r.cy = 10;
  r.xScale = r.yScale = 100;
  r.image = Solid(8, 8, kC);
  r.image.alpha = 255;
  const auto inverted = [](Bgr c) { return Bgr{255 - c[0], 255 - c[1], 255 - c[2]}; };
  EXPECT_EQ(Composed(1, 1), inverted(kA));
  EXPECT_EQ(Composed(11, 1), inverted(kB));
  EXPECT_EQ(Composed(30, 10), inverted(kC));
  e.graphics.scene.windowBack = true;
  EXPECT_EQ(Composed(1, 1), inverted(kA));
  EXPECT_EQ(Composed(11, 1), kB);
  EXPECT_EQ(Composed(30, 10), kC);
}


// The message window in the composition: the colour multiplied in, the
// page's text blended by its coverage with the shadow drawn from it, and
// the window's place in the stack.
class ComposeWindow : public Compose {
 protected:
  void SetUp() override {
    Compose::SetUp();
    TextState& t = e.text;
    t.window.windowLeft = 8;
    t.window.windowTop = 8;
    t.window.windowRight = 40;
    t.window.windowBottom = 30;
    t.window.windowColour = 0x808080;
    t.window.shadow = 0;
    t.windowShown = 1;
    ASSERT_TRUE(CreateSurface(t.layer, 64, 48, 24));
    t.alpha.assign(64 * 48, 0);
    e.graphics.background = Solid(64, 48, {200, 100, 50});
  }
  // Puts text of colour (b, g, r) with coverage a at (x, y) in the layer.
  void PutText(int x, int y, Bgr colour, int a) {
    uint8_t* p = e.text.layer.Row(y) + 3 * x;
    for (int k = 0; k < 3; ++k) p[k] = Multiply(static_cast<uint8_t>(colour[k]), static_cast<uint8_t>(a));
    e.text.alpha[static_cast<size_t>(y) * 64 + x] = static_cast<uint8_t>(a);
  }
};

int M(int a, int b) {
  return a * b / 255;
}

TEST_F(ComposeWindow, AColourWindowMultipliesTheRectangleAndWhiteLeavesItAlone) {
  EXPECT_EQ(Composed(8, 8), (Bgr{M(200, 128), M(100, 128), M(50, 128)}));
  EXPECT_EQ(Composed(40, 30), (Bgr{M(200, 128), M(100, 128), M(50, 128)}));
  EXPECT_EQ(Composed(41, 30), (Bgr{200, 100, 50}));
  EXPECT_EQ(Composed(7, 8), (Bgr{200, 100, 50}));
  e.text.window.windowColour = 0xFF0000;  // red only
  EXPECT_EQ(Composed(9, 9), (Bgr{0, 0, 50}));
  e.text.window.windowColour = 0xFFFFFF;
  EXPECT_EQ(Composed(9, 9), (Bgr{200, 100, 50}));
  e.text.windowShown = 0;
  e.text.window.windowColour = 0x808080;
  EXPECT_EQ(Composed(9, 9), (Bgr{200, 100, 50}));
  e.text.windowShown = 1;
  e.text.textModeAllowed = 0;
  EXPECT_EQ(Composed(9, 9), (Bgr{200, 100, 50}));
}

TEST_F(ComposeWindow, TextBlendsByItsCoverageWithTheShadowDrawnFromIt) {
  e.text.window.windowColour = 0xFFFFFF;
  PutText(10, 10, {255, 255, 255}, 100);
  PutText(11, 10, {0, 0, 255}, 255);
  const Bgr under{200, 100, 50};
  auto blend = [&](const Bgr& d, const Bgr& c, int a) {
    Bgr out;
    for (int k = 0; k < 3; ++k) out[k] = std::min(255, M(d[k], 255 - a) + M(c[k], a));
    return out;
  };
  EXPECT_EQ(Composed(10, 10), blend(under, {255, 255, 255}, 100));
  EXPECT_EQ(Composed(11, 10), (Bgr{0, 0, 255}));
  EXPECT_EQ(Composed(12, 10), under);

  // The right-hand shadow: after each text pixel its neighbour is darkened,
  // and the neighbour's own blend draws over it.
  e.text.window.shadow = 1;
  EXPECT_EQ(Composed(10, 10), blend(under, {255, 255, 255}, 100));
  EXPECT_EQ(Composed(11, 10), (Bgr{0, 0, 255}));
  EXPECT_EQ(Composed(12, 10), (Bgr{0, 0, 0}));

  // With a shade distance every shadow pixel is darkened first.
  e.graphics.shadeSet = true;
  e.graphics.shadeX = 2;
  e.graphics.shadeY = 1;
  EXPECT_EQ(Composed(12, 11), (Bgr{M(200, 155), M(100, 155), M(50, 155)}));
  EXPECT_EQ(Composed(13, 11), (Bgr{0, 0, 0}));
  EXPECT_EQ(Composed(12, 10), under);

  // Text hidden by texthide keeps the window and leaves the text out.
  e.text.windowHiddenBySprite = 1;
  EXPECT_EQ(Composed(11, 10), under);
}

TEST_F(ComposeWindow, APartialRectangleGetsTheShadowsOfTextOutsideIt) {
  e.text.window.windowColour = 0xFFFFFF;
  e.text.window.shadow = 1;
  PutText(11, 10, {0, 0, 255}, 255);
  ComposeRect(e, nullptr);
  const PixelRect right{12, 10, 14, 10};
  ComposeRect(e, &right);
  EXPECT_EQ(At(e.graphics.composition.surface, 12, 10), (Bgr{0, 0, 0}));
  e.graphics.shadeSet = true;
  e.graphics.shadeX = 2;
  e.graphics.shadeY = 1;
  const PixelRect below{12, 11, 14, 12};
  ComposeRect(e, &below);
  EXPECT_EQ(At(e.graphics.composition.surface, 13, 11), (Bgr{0, 0, 0}));
  EXPECT_EQ(At(e.graphics.composition.surface, 14, 11), (Bgr{200, 100, 50}));
}

TEST_F(ComposeWindow, NumberDisplaysAreDrawnRightAlignedAndOnlyInsideTheRectangle) {
  e.text.windowShown = 0;
  e.text.numbers[5] = NumberSlot{7, 20, 30, 6, 12, 0xFFFFFF};
  ComposeRect(e, nullptr);
  const Surface full = e.graphics.composition.surface;
  // "%3d" puts one digit in the last of the three character places.
  int left = 0, right = 0;
  for (int y = 30; y < 42; ++y)
    for (int x = 20; x < 38; ++x)
      if (At(full, x, y) != (Bgr{200, 100, 50})) ++(x < 32 ? left : right);
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 5);
  // Recomposing part of the slot changes nothing, inside or outside it.
  const PixelRect part{33, 30, 35, 41};
  ComposeRect(e, &part);
  ComposeRect(e, &part);
  for (int y = 30; y < 42; ++y)
    for (int x = 20; x < 38; ++x)
      EXPECT_EQ(At(e.graphics.composition.surface, x, y), At(full, x, y)) << x << "," << y;
}

TEST_F(ComposeWindow, WindowBackPutsTheWindowUnderTheFrontSprites) {
  PutSprite(5, 9, 9, kA);
  EXPECT_EQ(Composed(9, 9), (Bgr{M(200, 128), 0, 0}));
  e.graphics.scene.windowBack = true;
  EXPECT_EQ(Composed(9, 9), kA);
  PutSprite(700, 20, 20, kB);  // behind the standing images: under the window
  EXPECT_EQ(Composed(20, 20), (Bgr{0, M(200, 128), 0}));
}

TEST_F(ComposeWindow, BarsFillTheirShareOfTheWidth) {
  e.text.windowShown = 0;
  BarSlot& bar = e.text.bars[3];
  bar = BarSlot{50, 40, 2, 20, 3, 200, 0x0000FF};
  // 20 x 50 / 200 = 5 pixels wide, 3 high.
  EXPECT_EQ(Composed(40, 2), (Bgr{255, 0, 0}));
  EXPECT_EQ(Composed(44, 4), (Bgr{255, 0, 0}));
  EXPECT_EQ(Composed(45, 2), (Bgr{200, 100, 50}));
  EXPECT_EQ(Composed(40, 5), (Bgr{200, 100, 50}));
  bar.value = 0;
  EXPECT_EQ(Composed(40, 2), (Bgr{200, 100, 50}));
}

TEST_F(ComposeWindow, ModeAlbaLeavesTheLowSpritesAndBarsOutWhileTheMenuHidesTheWindow) {
  e.text.windowShown = 0;
  e.text.bars[0] = BarSlot{1, 40, 2, 4, 3, 1, 0x0000FF};
  PutSprite(9, 20, 20, kA);
  PutSprite(10, 30, 30, kB);
  e.text.modeAlba = 1;
  EXPECT_EQ(Composed(20, 20), kA);
  e.text.windowHiddenByMenu = 1;
  EXPECT_EQ(Composed(20, 20), (Bgr{200, 100, 50}));
  EXPECT_EQ(Composed(30, 30), kB);
  EXPECT_EQ(Composed(40, 2), (Bgr{200, 100, 50}));
  e.text.modeAlba = 0;
  EXPECT_EQ(Composed(20, 20), kA);
  EXPECT_EQ(Composed(40, 2), (Bgr{255, 0, 0}));
}

}  // namespace
}  // namespace vrt::test

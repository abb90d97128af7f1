// The graphics subsystem's part of the engine state: the settings that
// image loading and the image tag builder read, and the scene (background,
// sprites, standing images, rotating sprites, the scene settings, the dirty
// rectangle and the composition picture). Plain data only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/surface.h"
#include "platform/platform.h"

namespace vrt {

// The font of text images set by `spfont` (unset: the text window's font
// settings apply).
struct StringImageFont {
  bool set = false;
  std::string face;  // Shift-JIS
  int width = 0, height = 0;
  int stepX = 0, stepY = 0;  // advances: width + pitch x, height + pitch y
  int bold = 0, shadow = 0;
};

inline constexpr int kSpriteCount = 1000;
inline constexpr int kRotatingSpriteCount = 256;

struct Sprite {
  std::string tag;  // the image tag; empty when not loaded ("*n": layer n draws it)
  int32_t visible = 0;
  int32_t x = 0, y = 0;
  SpriteImage image;
};

struct RotatingSprite {
  int32_t cx = 0, cy = 0;  // screen position of the image centre
  int32_t xScale = 0, yScale = 0;  // percent
  int32_t rotation = 0;            // degrees
  std::string tag;
  int32_t visible = 0;
  int32_t op = 0;  // 0 normal, 1 add, 2 subtract
  SpriteImage image;
};

// Standing-image slots: left, centre, right.
struct StandingImage {
  std::string tag;
  int32_t x = 0, y = 0;
  SpriteImage image;
};

// Inclusive screen coordinates; all four 0 is the empty rectangle.
struct DirtyRect {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Empty() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }
};

struct SceneSettings {
  int32_t humanZ = 499;     // sprites above it are drawn behind the standing images
  std::string humanOrder;   // up to 11 bytes; letters L, C, R give the standing images' order
  int32_t hiddenLow = 9999, hiddenHigh = -9999;  // sphide range
  bool allSpritesHidden = false;
  bool allRotatingHidden = false;
  bool windowBack = false;
  int32_t negative = 0;  // 0 off, 1 before monochrome, 2 after it
  bool monochrome = false;
  int32_t monoR = 0, monoG = 0, monoB = 0;
  int32_t bgOffsetX = -1, bgOffsetY = 0;  // bgalia; x -1: none
  int32_t bgAreaWidth = 0, bgAreaHeight = 0;  // bgalia: the background's size there
  // Standing images: the left, centre and right centre x and the common
  // baseline (humanpos, underline); set from the screen size each cycle.
  int32_t humanX[3] = {160, 320, 480};
  int32_t humanBaseline = 480;
};

// One entry of the effect table, or the window effect: a transition type
// (-1 undefined), its duration in ms and the mask picture or plug-in text.
struct EffectEntry {
  int32_t type = -1;
  int32_t duration = 0;
  std::string image;  // Shift-JIS
};

inline constexpr int kEffectCount = 256;

// The effect table and the transition settings; they live for the run.
struct EffectSettings {
  std::vector<EffectEntry> table = InitialTable();
  int32_t speed = 0;   // 0 normal, 1 durations halved, 2 every transition instant
  bool cut = false;    // while skipping: instant instead of an eighth of the time
  bool skip = false;   // a click cuts a transition short
  int32_t blank = 0;   // ms waited after every transition but the instant one
  EffectEntry window{1, 0, {}};  // the text window's appearing and disappearing

  static std::vector<EffectEntry> InitialTable() {
    std::vector<EffectEntry> t(kEffectCount);
    t[0].type = 0;
    t[1].type = 1;
    return t;
  }
};

struct GraphicsState {
  int defaultTransMode = 0;  // transmode: 0 left-up, 3 copy, 1 alpha
  StringImageFont stringFont;
  bool shadeSet = false;     // shadedistance was given
  int shadeX = 0, shadeY = 0;
  bool jpegMode = false;     // jpegmode
  bool noLoadError = false;  // noloaderror
  // A missing picture becomes a 2 x 2 black one instead of an error (only
  // while start-up loads its default cursor images).
  bool placeholderImages = false;
  // Archived JPEG images decode from a temporary file once decoding from
  // memory has failed (for the rest of the run).
  bool jpegViaTempFile = false;
  // spi registrations: library file name, '|', extension; lower-cased; <= 50.
  std::vector<std::string> imagePlugins;

  // The scene.
  std::string backgroundName;
  SpriteImage background;
  std::vector<Sprite> sprites = std::vector<Sprite>(kSpriteCount);
  std::vector<RotatingSprite> rotating = std::vector<RotatingSprite>(kRotatingSpriteCount);
  StandingImage standing[3];
  SceneSettings scene;
  EffectSettings effects;
  DirtyRect dirty;
  // The display images (24-bit, screen size, made at start): the screen
  // rebuilt from the layers; what the window shows, changed only by the
  // display operations and direct drawing; scratch for transitions.
  SpriteImage composition;
  SpriteImage screenCopy;
  SpriteImage work;
  // The pixels the window shows now (the screen copy, or a transition's or
  // a shake's frame).
  Frame window;
};

}  // namespace vrt

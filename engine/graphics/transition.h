// Transitions: how a composed change reaches the window. A display
// operation composes the pending dirty rectangle and runs one transition
// from the screen copy (the old picture) to the composition picture (the
// new one): built-in types 1-18 and 90, or an effect plug-in (type 99).
// Each frame hands the pending window messages to the window procedure and
// nothing else (no cell animation), so a transition runs between two fixed
// pictures; the epilogue leaves the window on the composed picture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/blit.h"

namespace vrt {

struct Engine;
struct EffectEntry;

// Runs one transition over `rect` (inclusive corners; null: the whole
// screen) with the type, duration in ms and image (mask picture tag for 15
// and 18, "library/parameters" for 99). Callers compose the rectangle
// first. Undefined, unknown and incomplete effects report through the
// error box.
void ShowRect(Engine& e, int32_t type, int32_t duration, std::string_view image,
              const PixelRect* rect);

// The effect arguments of a command, as read by ReadEffectArgs: an effect
// number, or (with a comma after the number) a type, a duration and an
// optional image.
struct EffectArgs {
  bool direct = false;  // the comma form
  int32_t number = 0;   // the effect number, or the type in the comma form
  int32_t duration = 0;
  std::string image;  // Shift-JIS
};
EffectArgs ReadEffectArgs(Engine& e);

// Displays the pending changes with the effect arguments: effect 0 leaves
// them pending, a number outside 0-255 is an undefined effect; otherwise
// the dirty rectangle is composed and shown through ShowRect.
void PrintCommand(Engine& e, const EffectArgs& args);

// Composes the dirty rectangle and shows it with the entry's transition
// (the text window's window effect goes through here). Nothing happens
// while the dirty rectangle is empty.
void ShowDirtyWithEffect(Engine& e, const EffectEntry& effect);

// The frame kernels, exposed for the tests and the benchmark.

// One crossfade frame over a byte span: every second byte from `first`
// (0 or 1) becomes new x level / 255 + old x (255 - level) / 255 through
// the multiply table.
void CrossfadeBytes(uint8_t* work, const uint8_t* next, const uint8_t* old, size_t bytes, int first,
                    int level);

// One soft-mask-wipe frame over a row of `count` pixels: a pixel not yet
// done with k = level - mask > 254 takes the new value and is marked done;
// with 0 <= k <= 254 it becomes new x k / 255 + old x (255 - k) / 255.
// `mask` is the row of the tiled mask picture (blue byte of each pixel).
void SoftMaskRow(uint8_t* dest, const uint8_t* next, const uint8_t* old, const uint8_t* mask,
                 uint8_t* done, int count, int level);

}  // namespace vrt

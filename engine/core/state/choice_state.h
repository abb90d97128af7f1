// The choices' part of the engine state: the colours and sounds of the text
// choices (selectcolor, selectvoice) and the sprite-button set (bsp, bdef,
// btime, bclear, bexec). Plain data only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrt {

// The choice under the mouse is drawn in `on`, the others in `off`.
struct ChoiceColours {
  int32_t on = 0xFFFFFF;
  int32_t off = 0xAAAAAA;
};

// Sound files (Shift-JIS; empty: none) played when a choice list opens, when
// the hovered choice changes and when a choice is taken.
struct ChoiceSounds {
  std::string open, hover, decide;
};

// One sprite of the sprite-button set with its action strings.
struct SpriteButton {
  int32_t sprite = 0;
  std::string offAction, hoverAction, clickAction;
};

inline constexpr size_t kMaxSpriteButtons = 256;

struct SpriteButtonSet {
  int32_t timeoutMs = -1;  // -1: none
  bool started = false;    // the first bexec since btime or bclear has begun
  uint32_t startMs = 0;    // when it began
  bool waitVoice = false;  // the time-out also waits for the voice to end
  std::string defaultAction;
  std::vector<SpriteButton> entries;
};

struct ChoiceState {
  ChoiceColours colours;
  ChoiceSounds sounds;
  SpriteButtonSet spriteButtons;
};

}  // namespace vrt

// The button table and its settings, the text buttons' hover actions and
// the custom choices of csel. Plain data only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/surface.h"

namespace vrt {

// One entry of the button table. kind: an image button's source y in the
// button image (>= 0), a sprite button's -1 - sprite, an extended sprite
// button's -1000 - sprite. sourceOrText: an image button's source x, a
// custom-choice button's -1 - choice index, else 0.
struct ButtonEntry {
  int32_t number = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t right = 0, bottom = 0;  // inclusive
  int32_t kind = 0;
  int32_t sourceOrText = 0;
  std::string action;  // extended sprite buttons: the hover action
};

inline constexpr size_t kMaxButtons = 511;
inline constexpr int32_t kSpriteButtonKind = -1;       // -1 - sprite
inline constexpr int32_t kExtendedButtonKind = -1000;  // -1000 - sprite
inline constexpr int32_t kPressOverNothing = -9999;    // btn0down
inline constexpr size_t kMaxCustomChoices = 50;

// A hover action of the page's text buttons with a number (textexbtn).
struct TextButtonAction {
  int32_t number = 0;
  std::string action;
};

struct ButtonState {
  std::vector<ButtonEntry> table;
  SpriteImage image;      // the btndef image
  std::string imageName;  // its tag
  std::string defaultAction;
  int32_t maskNumber = -1;
  int32_t hoverReturnMin = -1, hoverReturnMax = -1;
  int32_t areaLimit = 0;
  int32_t pressMode = 0;
  int32_t escCursorX = 0, escCursorY = 0;
  bool escMovesCursor = false;
  bool transparentHit = false;
  bool spaceIsClick = false;
  int32_t timeoutMs = -1;
  bool timeoutWaitsVoice = false;
  bool textButtonsOn = true;
  int32_t lastWaitMs = 0;
  std::vector<TextButtonAction> textActions;
  int32_t lastTextButton = -1;  // index of the page's text button chosen last

  // The custom choices of the last csel (Shift-JIS).
  std::vector<std::string> choiceTexts, choiceLabels;
};

}  // namespace vrt

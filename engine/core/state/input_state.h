// What the window procedure records of the player's input, the skip and
// auto modes, the traps and the key-enabling switches. The window procedure
// writes these flags and the waits read and clear them, all on the script
// thread. Plain data only.
#pragma once

#include <cstdint>
#include <string>

#include "core/state/menu_state.h"
#include "core/surface.h"

namespace vrt {

// What the click trap reacts to.
enum class ClickTrapKind : uint8_t {
  Left,            // trap
  LeftOrRight,     // lr_trap
  Right,           // r_trap
  LeftOrSkip,      // trap2
  LeftRightOrSkip  // lr_trap2
};

// A trap's state: armed, stopped, or fired while stopped.
enum class TrapState : uint8_t { Armed = 0, Stopped = 1, FiredWhileStopped = 2 };

// A wait cursor set by setcursor / abssetcursor.
struct WaitCursor {
  SpriteImage image;
  std::string tag;
  int32_t dx = 0, dy = 0;
  bool absolute = false;  // abssetcursor: dx, dy is the screen position
};

// The switches that let keys through to the button wait.
struct KeyEnables {
  bool cursor = false;    // getcursor
  bool enter = false;     // getenter: Return no longer counts as a click
  bool tab = false;       // gettab
  bool function = false;  // getfunction: F10 does not reach the menu bar
  bool page = false;      // getpage
  bool pageUp = false;    // getpageup
  bool zxc = false;       // getzxc
  bool insert = false;    // getinsert
  bool skipOff = false;   // getskipoff
  bool wheel = false;     // usewheel
  bool escSpace = false;  // useescspc
  bool ctrlAlt = false;   // ctrlalt: the skip key is Ctrl and Alt together
};

struct InputState {
  uint32_t lastMessage = 0;
  int32_t lastParam = 0;  // character; mouse move: x; wheel: the signed delta
  int32_t mouseY = 0;
  int32_t clickX = -1, clickY = -1;
  bool clicked = false;
  bool rightClicked = false;
  bool leftPressed = false, rightPressed = false;
  bool leftButtonDown = false;  // between the left button's press and release
  int32_t wheelDelta = 0;

  bool skipMode = false;
  bool autoMode = false;
  int32_t autoClickMs = 0;
  int32_t autoModeMs = 1000;
  int32_t autoSpeedMin = 0, autoSpeedMax = 0;
  bool readSkipOnly = false;
  int32_t clickValueVar = -1;  // lr_trap_value's variable, -1 off

  bool fullScreen = false;
  bool menuHidden = false;
  MenuBarState menuBar;
  bool cursorHidden = false;
  bool customCursor = false;  // the cursor file's image is shown over the window
  uint32_t timerBase = 0;

  std::string closeQuestion;  // Shift-JIS; set at engine construction
  std::string closeTitle;
  std::string resetQuestion;
  std::string resetTitle;
  int32_t rightClickMode = 0;
  bool resetRequested = false;
  bool quitRequested = false;

  KeyEnables keys;

  // Traps: one of the two is armed at a time (arming one selects it).
  std::string clickTrapLabel;  // empty: none
  ClickTrapKind clickTrapKind = ClickTrapKind::Left;
  TrapState clickTrapState = TrapState::Armed;
  std::string timerTrapLabel;
  uint32_t timerTrapDeadline = 0;
  TrapState timerTrapState = TrapState::Armed;
  bool trapIsTimer = false;

  // Cursors of the click wait (0) and the page wait (1).
  WaitCursor cursors[2];
  // Where the next wait draws its cursor (set by the text before it waits).
  int32_t cursorX = 0, cursorY = 0;
  // Two-byte characters of the text piece a click wait follows (auto mode
  // with a per-character time).
  int32_t pieceChars = 0;
  // The key code of the last key message.
  uint32_t lastKey = 0;
  // The sounds after a click wait that ended on '@' and on '\' (clickvoice).
  std::string clickSound, pageSound;
  // A subroutine interrupted the click wait (textgosub and the like).
  bool waitInterrupted = false;
  // The last numeric and string return values (getret).
  int32_t returnValue = 0;
  std::string returnString;
};

}  // namespace vrt

/*
 * Sets up the input state at the start of each engine cycle and each game session, and writes the
 * input's lines of the state dump. The session reset clears the skip, auto, trap and click flags
 * and reloads both wait cursors from their default tags.
 */
#include "input/input.h"

#include "core/dump.h"
#include "core/engine.h"
#include "graphics/image_load.h"

namespace vrt {
namespace {

constexpr const char* kClickCursorTag = ":l/3,160,2;cursor0.bmp";
constexpr const char* kPageCursorTag = ":l/3,160,2;cursor1.bmp";

// The wait cursor from its default picture; a game without the file gets a
// small black stand-in rather than an error.
void LoadDefaultCursor(Engine& e, WaitCursor& c, const char* tag) {
  // The cursor is cleared first, so no earlier picture or setting outlives the reload.
  c = WaitCursor{};
  // The flag is on only during this one load.
  e.graphics.placeholderImages = true;
  LoadImageJpegMode(e, c.image, tag);
  e.graphics.placeholderImages = false;
  c.tag = tag;
}

// These names match the command names of the trap rows in the command table.
const char* KindName(ClickTrapKind kind) {
  switch (kind) {
    case ClickTrapKind::Left:
      return "trap";
    case ClickTrapKind::LeftOrRight:
      return "lr_trap";
    case ClickTrapKind::Right:
      return "r_trap";
    case ClickTrapKind::LeftOrSkip:
      return "trap2";
    case ClickTrapKind::LeftRightOrSkip:
      return "lr_trap2";
  }
  // Reached only for a value outside the listed kinds.
  return "trap";
}

}  // namespace

void ResetInputCycle(Engine& e) {
  InputState& in = e.input;
  in.keys = KeyEnables{};
  in.autoClickMs = 0;
  // The auto-mode interval defaults to 1000 ms, while autoclick starts off at 0.
  in.autoModeMs = 1000;
  in.autoSpeedMin = in.autoSpeedMax = 0;
  in.clickSound.clear();
  in.pageSound.clear();
}

void ResetInputSession(Engine& e) {
  InputState& in = e.input;
  in.skipMode = false;
  in.autoMode = false;
  in.clickTrapLabel.clear();
  in.clickTrapState = TrapState::Armed;
  in.timerTrapLabel.clear();
  in.timerTrapState = TrapState::Armed;
  in.trapIsTimer = false;
  in.clicked = in.rightClicked = false;
  in.leftPressed = in.rightPressed = false;
  in.wheelDelta = 0;
  in.clickValueVar = -1;
  in.waitInterrupted = false;
  in.resetRequested = false;
  LoadDefaultCursor(e, in.cursors[0], kClickCursorTag);
  LoadDefaultCursor(e, in.cursors[1], kPageCursorTag);
}

void DumpInputState(const Engine& e, std::string& out) {
  const InputState& in = e.input;
  if (in.skipMode || in.autoMode || in.autoClickMs != 0)
    out += "input skip " + std::to_string(in.skipMode ? 1 : 0) + " auto " +
           std::to_string(in.autoMode ? 1 : 0) + " autoclick " + std::to_string(in.autoClickMs) +
           "\n";
  // Only the trap of the active kind is dumped. Its state is written as the enum's number.
  if (!in.trapIsTimer && !in.clickTrapLabel.empty())
    out += std::string("trap ") + KindName(in.clickTrapKind) + " " + DumpQuote(in.clickTrapLabel) +
           " " + std::to_string(static_cast<int>(in.clickTrapState)) + "\n";
  if (in.trapIsTimer && !in.timerTrapLabel.empty())
    out += "trap timertrap " + DumpQuote(in.timerTrapLabel) + " " +
           std::to_string(static_cast<int>(in.timerTrapState)) + "\n";
}

}  // namespace vrt

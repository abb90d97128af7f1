// The window procedure: runs only inside the pump routines, for every
// message they take, and records the player's input in the input flags.
#include "core/debug.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/pump.h"
#include "host/roof.h"
#include "input/keys.h"
#include "input/menu_bar.h"
#include "platform/encoding.h"
#include "script/readers.h"
#include "sound/sound.h"

namespace vrt {
namespace {

// The main menu's "skip to the next choice" command, which 'n' asks for.
constexpr uint32_t kMenuSkip = 40006;

// The window asks to close: confirm, then destroy the window, which ends
// the engine.
void OnClose(Engine& e) {
  e.platform.SetTimer(0);
  BoxResult r =
      e.platform.MessageBox(SjisToUtf8(e.input.closeTitle), SjisToUtf8(e.input.closeQuestion),
                            BoxButtons::YesNo, BoxIcon::Question, true);
  if (r != BoxResult::Yes) {
    e.platform.SetTimer(kTimerPeriodMs);
    return;
  }
  e.host.quitting = 1;
  e.input.quitRequested = true;
  e.input.skipMode = false;
  e.input.autoMode = false;
  e.input.autoClickMs = 0;
  e.instanceLock.reset();
  FinalizeSoundLibrary(e);
  throw EngineExit{0, true};
}

void OnChar(Engine& e, uint32_t c) {
  InputState& in = e.input;
  in.skipMode = false;
  in.lastParam = static_cast<int32_t>(c);
  if (c == 'n') e.platform.PostMessage(Message{msg::kCommand, kMenuSkip});
  if (c == vk::kSpace || (c == vk::kReturn && !in.keys.enter)) in.clicked = true;
  // 'd' opens the debug window, for games played from text files only.
  if (c == 'd' && e.script.program.fromTextFiles) OpenDebugWindow(e);
}

// A click while skipping or in auto mode only ends those modes.
bool EndsSkipOrAuto(InputState& in) {
  if (!in.autoMode && !in.skipMode) return false;
  in.autoMode = false;
  in.skipMode = false;
  return true;
}

// lr_trap_value's variable takes the button (1 left, -1 right) once.
void AnswerClickValue(Engine& e, int32_t value) {
  if (e.input.clickValueVar < 0) return;
  SetNumVar(e, e.input.clickValueVar, value);
  e.input.clickValueVar = -1;
}

void OnButtonUp(Engine& e, const Message& m, bool left) {
  InputState& in = e.input;
  if (left) in.leftButtonDown = false;
  if (EndsSkipOrAuto(in)) return;
  if (left) {
    in.clicked = true;
    CutVoice(e);
  } else {
    in.rightClicked = true;
  }
  AnswerClickValue(e, left ? 1 : -1);
  in.clickX = m.x;
  in.clickY = m.y;
  // The right button's release sets the left-pressed flag too.
  in.leftPressed = true;
}

void OnButtonDown(Engine& e, const Message& m, bool left) {
  InputState& in = e.input;
  in.clickX = m.x;
  in.clickY = m.y;
  if (left) {
    in.leftPressed = true;
    in.leftButtonDown = true;
  } else {
    in.rightPressed = true;
  }
}

}  // namespace

void WindowProc(Engine& e, const Message& m) {
  if (m.window == WindowId::Debug) return;
  InputState& in = e.input;
  in.lastMessage = m.id;
  switch (m.id) {
    case msg::kClose:
      OnClose(e);
      break;
    case msg::kTimer:
      SoundTick(e);
      break;
    case msg::kKeyDown:
    case msg::kSysKeyDown:
      // With getfunction, F10 stays away from the menu bar: nothing here
      // hands keys to a menu bar, so it is only recorded like any key.
      in.lastKey = m.wParam;
      break;
    case msg::kKeyUp:
    case msg::kSysKeyUp:
      in.lastKey = m.wParam;
      FullScreenKeyUp(e, m.wParam);
      break;
    case msg::kCommand:
      // The high word: 1 from an accelerator, 0 from the menu.
      e.input.lastParam = static_cast<int32_t>(m.wParam >> 16);
      RunMenuCommand(e, m.wParam & 0xFFFF);
      break;
    case msg::kChar:
      OnChar(e, m.wParam);
      break;
    case msg::kLButtonUp:
      OnButtonUp(e, m, true);
      break;
    case msg::kRButtonUp:
      OnButtonUp(e, m, false);
      break;
    case msg::kLButtonDown:
      OnButtonDown(e, m, true);
      break;
    case msg::kRButtonDown:
      OnButtonDown(e, m, false);
      break;
    case msg::kMouseMove:
      in.lastParam = m.x;
      in.mouseY = m.y;
      FullScreenMouseMove(e, m.y);
      break;
    case msg::kMouseWheel:
      in.lastParam = static_cast<int16_t>(m.wParam >> 16);
      in.wheelDelta = in.lastParam;
      break;
    default:
      break;
  }
}

}  // namespace vrt

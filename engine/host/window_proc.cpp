// The window procedure: runs only inside the pump routines, for every
// message they take.
#include "core/debug.h"
#include "core/engine.h"
#include "core/errors.h"
#include "core/pump.h"
#include "host/roof.h"
#include "input/menu_bar.h"
#include "platform/encoding.h"

namespace vrt {
namespace {

// The window asks to close: confirm, then destroy the window, which ends
// the engine.
void OnClose(Engine& e) {
  e.platform.SetTimer(0);
  BoxResult r = e.platform.MessageBox(SjisToUtf8(e.input.closeTitle),
                                      SjisToUtf8(e.input.closeQuestion), BoxButtons::YesNo,
                                      BoxIcon::Question, true);
  if (r != BoxResult::Yes) {
    e.platform.SetTimer(kTimerPeriodMs);
    return;
  }
  e.host.quitting = 1;
  e.input.quitRequested = true;
  e.instanceLock.reset();
  throw EngineExit{0, true};
}

}  // namespace

void WindowProc(Engine& e, const Message& m) {
  if (m.window == WindowId::Debug) return;
  e.input.lastMessage = m.id;
  switch (m.id) {
    case msg::kClose:
      OnClose(e);
      break;
    case msg::kLButtonUp:
      e.input.clicked = true;
      break;
    case msg::kMouseMove:
      FullScreenMouseMove(e, m.y);
      break;
    case msg::kKeyUp:
    case msg::kSysKeyUp:
      FullScreenKeyUp(e, m.wParam);
      break;
    case msg::kCommand:
      // The high word: 1 from an accelerator, 0 from the menu.
      e.input.lastParam = static_cast<int32_t>(m.wParam >> 16);
      RunMenuCommand(e, m.wParam & 0xFFFF);
      break;
    case msg::kChar:
      e.input.lastParam = m.wParam;
      if (m.wParam == 13 || m.wParam == 32) e.input.clicked = true;
      // 'd' opens the debug window, for games played from text files only.
      if (m.wParam == 'd' && e.script.program.fromTextFiles) OpenDebugWindow(e);
      break;
    default:
      break;
  }
}

}  // namespace vrt

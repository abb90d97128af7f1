// The pump routines and the window procedure. Messages are handled only
// where a command waits; the interpreter pumps nothing between statements.
#include "host/engine.h"
#include "host/errors.h"
#include "host/host.h"
#include "platform/encoding.h"

namespace vrt {
namespace {

constexpr uint32_t kTimerPeriodMs = 30;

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

void WindowProc(Engine& e, const Message& m) {
  if (m.window == WindowId::Debug) return;
  e.input.lastMessage = m.id;
  switch (m.id) {
    case msg::kClose:
      OnClose(e);
      break;
    case msg::kChar:
      e.input.lastParam = m.wParam;
      // 'd' opens the debug window, for games played from text files only.
      if (m.wParam == 'd' && e.script.fromTextFiles) OpenDebugWindow(e);
      break;
    default:
      break;
  }
}

int HandleOne(Engine& e) {
  Message m;
  if (!e.platform.PeekMessage(m)) {
    e.host.debugWindowOpen = e.platform.DebugWindowOpen();
    return 0;
  }
  WindowProc(e, m);
  e.host.debugWindowOpen = e.platform.DebugWindowOpen();
  return 1;
}

}  // namespace

int PumpMessageSleepFirst(Engine& e) {
  e.platform.SleepMs(2);
  return HandleOne(e);
}

int PumpMessageOrSleep(Engine& e) {
  if (HandleOne(e)) return 1;
  e.platform.SleepMs(5);
  return 0;
}

int PumpMessage(Engine& e) { return HandleOne(e); }

BoxResult ScriptMessageBox(Engine& e, std::string_view caption, std::string_view text,
                           BoxButtons buttons, BoxIcon icon) {
  e.platform.SetTimer(0);
  BoxResult r = e.platform.MessageBox(SjisToUtf8(caption), SjisToUtf8(text), buttons, icon, true);
  e.platform.SetTimer(kTimerPeriodMs);
  return r;
}

}  // namespace vrt

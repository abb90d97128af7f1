// The pump routines. Messages are handled only where a command waits; the
// interpreter pumps nothing between statements.
#include "core/pump.h"

#include "core/engine.h"
#include "platform/encoding.h"

namespace vrt {
namespace {

int HandleOne(Engine& e) {
  Message m;
  bool taken = e.platform.PeekMessage(m);
  if (taken && e.hooks.windowProc) e.hooks.windowProc(e, m);
  e.host.debugWindowOpen = e.platform.DebugWindowOpen();
  return taken ? 1 : 0;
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

#include "input/waits.h"

#include "core/engine.h"
#include "core/pump.h"
#include "graphics/screen.h"

namespace vrt {

bool TakeClick(Engine& e) {
  const bool clicked = e.input.clicked;
  e.input.clicked = false;
  return clicked;
}

void ClickWait(Engine& e) {
  e.input.clicked = false;
  e.platform.WaitingForPlayer();
  while (!TakeClick(e)) {
    PumpMessageOrSleep(e);
    AnimateTick(e);
  }
}

bool TimedWait(Engine& e, int64_t ms, bool clickEnds) {
  if (ms <= 0) return false;
  e.input.clicked = false;
  const uint32_t start = e.platform.NowMs();
  while (e.platform.NowMs() - start < static_cast<uint32_t>(ms)) {
    PumpMessageOrSleep(e);
    AnimateTick(e);
    if (TakeClick(e) && clickEnds) return true;
  }
  return false;
}

}  // namespace vrt

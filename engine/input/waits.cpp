#include "input/waits.h"

#include "core/engine.h"
#include "core/pump.h"
#include "graphics/screen.h"

namespace vrt {

namespace {
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;  // Alt
}  // namespace

int WaitPass(Engine& e) {
  const int handled = PumpMessageOrSleep(e);
  AnimateTick(e);
  return handled;
}

bool WaitMustEnd(const Engine& e) { return e.input.quitRequested || e.input.resetRequested; }

bool KeyDown(Engine& e, uint32_t vk) { return e.platform.Foreground() && e.platform.KeyHeld(vk); }

bool SkipKeyHeld(Engine& e) {
  if (!KeyDown(e, kVkControl)) return false;
  return !e.input.keys.ctrlAlt || KeyDown(e, kVkMenu);
}

bool Skipping(Engine& e) { return e.input.skipMode || SkipKeyHeld(e); }

bool TakeClick(Engine& e) {
  const bool clicked = e.input.clicked;
  e.input.clicked = false;
  return clicked;
}

void ClickWait(Engine& e) {
  e.input.clicked = false;
  e.platform.WaitingForPlayer();
  while (!TakeClick(e)) {
    WaitPass(e);
  }
}

bool TimedWait(Engine& e, int64_t ms, bool clickEnds) {
  if (ms <= 0) return false;
  e.input.clicked = false;
  const uint32_t start = e.platform.NowMs();
  while (e.platform.NowMs() - start < static_cast<uint32_t>(ms)) {
    WaitPass(e);
    if (TakeClick(e) && clickEnds) return true;
  }
  return false;
}

}  // namespace vrt

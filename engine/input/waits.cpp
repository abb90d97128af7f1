#include "input/waits.h"

#include <algorithm>

#include "core/engine.h"
#include "core/pump.h"
#include "graphics/screen.h"
#include "input/keys.h"
#include "input/wait_cursor.h"
#include "sound/sound.h"
#include "storage/persistent.h"
#include "text/lookback.h"

namespace vrt {
namespace {

// A looping animation's cell time while spwait shows its last cell.
constexpr int32_t kSpwaitHoldMs = 99999;
// The longest a click wait sleeps without a message (window timer 1 wakes
// it sooner).
constexpr int64_t kIdleMs = 30;

// Milliseconds from `start` to now on the 32-bit clock.
uint32_t Since(Engine& e, uint32_t start) {
  return e.platform.NowMs() - start;
}

// Auto mode's time for this wait: autoModeMs, or when it is negative that
// many milliseconds per two-byte character of the piece just shown.
int64_t AutoModeMs(const InputState& in) {
  if (in.autoModeMs >= 0) return in.autoModeMs;
  return -static_cast<int64_t>(in.autoModeMs) * in.pieceChars;
}

// Before a click wait: one pending message is handled, the clicks and
// characters still queued are dropped, and the click flags cleared.
void StartClickWait(Engine& e) {
  InputState& in = e.input;
  SaveGlobals(e);
  in.waitInterrupted = false;
  PumpMessage(e);
  e.platform.RemoveMessages(msg::kLButtonUp);
  e.platform.RemoveMessages(msg::kChar);
  in.clicked = false;
  in.rightClicked = false;
}

// Tells the platform that the click wait waits for the player, or also for
// its time in auto mode and with autoclick: scripted input held by `idle`
// goes on into it.
void NoteClickWait(Engine& e) {
  if (e.input.autoClickMs != 0 || e.input.autoMode)
    e.platform.WaitingForPlayerOrTime();
  else
    e.platform.WaitingForPlayer();
}

// A right click, or Esc, in a wait with a cursor. In lookback mode
// (rlookback) it opens the text log viewer; the other right-click actions
// (the menu, hiding the window, the right-click subroutine) run here once
// they exist; until then the click is only taken.
void RightClickInWait(Engine& e) {
  while (KeyDown(e, vk::kEscape) && !WaitMustEnd(e)) WaitPass(e);
  e.input.rightClicked = false;
  if (e.input.rightClickMode == -1 && Lookback(e) != 0) NoteClickWait(e);
}

// How long the click wait may sleep when no message comes: until the
// cursor's next cell or the end of auto mode's or autoclick's time, and at
// most kIdleMs (the cell animations of the sprites move meanwhile).
uint32_t IdleMs(Engine& e, uint32_t start, const WaitCursorDrawing& cursor) {
  const InputState& in = e.input;
  const uint32_t now = e.platform.NowMs();
  int64_t idle = std::min<int64_t>(kIdleMs, cursor.MsUntilNextCell(now));
  const int64_t since = now - start;
  if (in.autoMode) idle = std::min(idle, AutoModeMs(in) - since);
  if (in.autoClickMs != 0) idle = std::min<int64_t>(idle, in.autoClickMs - since);
  return static_cast<uint32_t>(std::clamp<int64_t>(idle, 1, kIdleMs));
}

// One turn of the click wait's loop after its pass; true when it ends.
bool ClickWaitTurn(Engine& e, int waitKind, uint32_t start, const WaitCursorDrawing& cursor) {
  InputState& in = e.input;
  if (in.autoMode && Since(e, start) >= AutoModeMs(in) && !VoicePlaying(e)) return true;
  if (in.autoClickMs != 0 && Since(e, start) >= static_cast<uint32_t>(in.autoClickMs)) return true;
  WaitPass(e, IdleMs(e, start, cursor));
  if (in.autoClickMs == 0) {
    if (in.clicked || SkipKeyHeld(e)) {
      in.clicked = false;
      return true;
    }
    if (in.skipMode) return true;
    if (waitKind != 0) {
      if (in.rightClicked || KeyDown(e, vk::kEscape)) RightClickInWait(e);
      // The wheel turned up (a positive delta) opens the text log viewer;
      // with an empty log nothing happens. The turn is taken either way,
      // and the wait goes on waiting for the player.
      if (in.wheelDelta > 0) {
        Lookback(e);
        NoteClickWait(e);
      }
      in.wheelDelta = 0;
    }
  }
  return WaitMustEnd(e);
}

// The sprite's cells move on by themselves: it is shown, has several
// cells and a time for them.
bool Animates(const Sprite& s) {
  const SpriteImage& im = s.image;
  if (s.visible == 0 || !im.Loaded() || im.cellCount <= 1 || im.cellDuration == kNoAnimation)
    return false;
  return im.cellDuration != kDurationList || !im.cellDurations.empty();
}

// How long the current cell stays.
int64_t CellInterval(const SpriteImage& im) {
  if (im.cellDuration != kDurationList) return im.cellDuration;
  const size_t last = im.cellDurations.size() - 1;
  const size_t cell = im.cell < 0 ? 0 : std::min(static_cast<size_t>(im.cell), last);
  return im.cellDurations[cell];
}

}  // namespace

int WaitPass(Engine& e) {
  const int handled = PumpMessageOrSleep(e);
  AnimateTick(e);
  return handled;
}

int WaitPass(Engine& e, uint32_t idleMs) {
  const int handled = PumpMessage(e);
  if (!handled) e.platform.WaitForMessage(idleMs);
  AnimateTick(e);
  return handled;
}

bool WaitMustEnd(const Engine& e) {
  return e.input.quitRequested || e.input.resetRequested;
}

bool KeyDown(Engine& e, uint32_t code) {
  return e.platform.Foreground() && e.platform.KeyHeld(code);
}

bool SkipKeyHeld(Engine& e) {
  if (!KeyDown(e, vk::kControl)) return false;
  return !e.input.keys.ctrlAlt || KeyDown(e, vk::kAlt);
}

bool Skipping(Engine& e) {
  return e.input.skipMode || SkipKeyHeld(e);
}

bool TakeClick(Engine& e) {
  const bool clicked = e.input.clicked;
  e.input.clicked = false;
  return clicked;
}

void ClickWait(Engine& e) {
  InputState& in = e.input;
  const int waitKind = e.text.pen.waitKind;
  StartClickWait(e);
  if (in.autoClickMs == 0 && (SkipKeyHeld(e) || in.skipMode)) return;
  const uint32_t start = e.platform.NowMs();
  WaitCursorDrawing cursor(e, waitKind);
  NoteClickWait(e);
  while (!ClickWaitTurn(e, waitKind, start, cursor)) cursor.Animate();
  if (!Skipping(e)) {
    const std::string& sound = waitKind == 2 ? in.pageSound : in.clickSound;
    if (!sound.empty()) PlaySystemSound(e, sound, false);
  }
  cursor.Restore();
}

bool TimedWait(Engine& e, int64_t ms, bool skippable) {
  InputState& in = e.input;
  e.platform.RemoveMessages(msg::kLButtonUp);
  e.platform.RemoveMessages(msg::kChar);
  if (ms <= 0) return false;
  if (skippable) e.platform.WaitingForPlayerOrTime();
  const uint32_t start = e.platform.NowMs();
  bool returnDown = false;
  for (;;) {
    if (WaitMustEnd(e)) return false;
    const int handled = PumpMessageSleepFirst(e);
    AnimateTick(e);
    if (handled) {
      if (skippable && (in.lastMessage == msg::kLButtonUp || SkipKeyHeld(e))) return true;
      const bool returnKey = in.lastKey == vk::kReturn;
      if (in.lastMessage == msg::kKeyDown && returnKey) returnDown = true;
      if (in.lastMessage == msg::kKeyUp && returnKey && returnDown) return true;
      if (skippable && in.skipMode) return true;
    }
    if (Since(e, start) >= static_cast<uint64_t>(ms)) return false;
  }
}

int LeftOrRightClickWait(Engine& e) {
  InputState& in = e.input;
  StartClickWait(e);
  e.platform.WaitingForPlayer();
  while (!WaitMustEnd(e)) {
    WaitPass(e);
    if (in.clicked) {
      in.clicked = false;
      return 1;
    }
    if (in.rightClicked) {
      in.rightClicked = false;
      return 0;
    }
  }
  return 0;
}

void WaitForSpriteAnimation(Engine& e, int n) {
  const Sprite& s = e.graphics.sprites[static_cast<size_t>(n)];
  const SpriteImage& im = s.image;
  auto going = [&] { return !WaitMustEnd(e) && Animates(s); };
  if (!going()) return;
  if (im.animMode != 1)
    while (going() && im.cell == 0) TimedWait(e, 1, false);
  // Bouncing ends back at cell 0; the other modes at the last cell (or
  // beyond it, where mode 3 leaves the cell).
  if (im.animMode == 2) {
    while (going() && im.cell != 0) TimedWait(e, 1, false);
  } else {
    while (going() && im.cell < im.cellCount - 1) TimedWait(e, 1, false);
  }
  if (!going()) return;
  // The last cell is shown its time; a looping animation must not wrap
  // meanwhile, and starts its clock afresh afterwards.
  SpriteImage& record = e.graphics.sprites[static_cast<size_t>(n)].image;
  const int64_t interval = CellInterval(record);
  if (record.animMode != 0) {
    TimedWait(e, interval, false);
    return;
  }
  const int32_t duration = record.cellDuration;
  record.cellDuration = kSpwaitHoldMs;
  TimedWait(e, interval, false);
  record.cellDuration = duration;
  record.animClock = e.platform.NowMs();
}

void WaitUntil(Engine& e, uint32_t deadline) {
  while (!WaitMustEnd(e) && static_cast<int32_t>(deadline - e.platform.NowMs()) > 0) WaitPass(e);
}

}  // namespace vrt

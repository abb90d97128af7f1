// The engine's waits for the player and for time. Every waiting loop makes
// its passes through WaitPass, so the window procedure sees every message
// and the cell animations move in every wait.
#pragma once

#include <cstdint>

namespace vrt {

struct Engine;

// One pass of a waiting loop: hands one message to the window procedure
// (sleeping a few milliseconds when there is none) and runs the animation
// tick. 1 when a message was handled.
int WaitPass(Engine& e);
// The same, but with no message it blocks until one comes or idleMs have
// passed: for waits that know when they next have something to do.
int WaitPass(Engine& e, uint32_t idleMs);

// A wait must end at once: the window is closing or a reset was asked for.
bool WaitMustEnd(const Engine& e);

// The key's state while the engine's window is in front, else false.
bool KeyDown(Engine& e, uint32_t vk);
// The skip key: Ctrl held (with ctrlalt, Ctrl and Alt) in front.
bool SkipKeyHeld(Engine& e);
// Text and transitions are being skipped: skip mode or the skip key.
bool Skipping(Engine& e);

// The click wait of '@', '\', click and clickpos, with the cursor of the
// text pen's waitKind (0: none) at InputState::cursorX, cursorY. Ends on a
// click (the left button's release, Space, Return unless getenter), the
// skip key, skip mode, auto mode's or autoclick's time, or a close or reset.
void ClickWait(Engine& e);

// Waits `ms` milliseconds. Skippable: a left click, the skip key or skip
// mode ends it early. A press and release of Return ends either kind. True
// when input ended it early.
bool TimedWait(Engine& e, int64_t ms, bool skippable);

// Waits for a left or right click (no cursor, no skip): 1 for left, 0 for
// right (and 0 when a close or reset ended it).
int LeftOrRightClickWait(Engine& e);

// Waits until the clock reaches `deadline`; input does not end it.
void WaitUntil(Engine& e, uint32_t deadline);

// Waits for sprite n's cell animation to run through once (spwait).
void WaitForSpriteAnimation(Engine& e, int n);

// Takes a click the window procedure recorded since the last call.
bool TakeClick(Engine& e);

}  // namespace vrt

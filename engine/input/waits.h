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

// A wait must end at once: the window is closing or a reset was asked for.
bool WaitMustEnd(const Engine& e);

// The key's state while the engine's window is in front, else false.
bool KeyDown(Engine& e, uint32_t vk);
// The skip key: Ctrl held (with ctrlalt, Ctrl and Alt) in front.
bool SkipKeyHeld(Engine& e);
// Text and transitions are being skipped: skip mode or the skip key.
bool Skipping(Engine& e);

// Waits for a click: the left button's release, or the Return or Space
// character. The engine counts as waiting for the player meanwhile.
void ClickWait(Engine& e);

// Waits until `ms` milliseconds have passed on the platform clock. With
// clickEnds, a click ends the wait early. True when a click ended it.
bool TimedWait(Engine& e, int64_t ms, bool clickEnds);

// Takes a click the window procedure recorded since the last call.
bool TakeClick(Engine& e);

}  // namespace vrt

// The engine's waits for the player and for time. Each runs the pump (so
// the window procedure sees every message) and the cell animation.
#pragma once

#include <cstdint>

namespace vrt {

struct Engine;

// Waits for a click: the left button's release, or the Return or Space
// character. The engine counts as waiting for the player meanwhile.
void ClickWait(Engine& e);

// Waits until `ms` milliseconds have passed on the platform clock. With
// clickEnds, a click ends the wait early. True when a click ended it.
bool TimedWait(Engine& e, int64_t ms, bool clickEnds);

// Takes a click the window procedure recorded since the last call.
bool TakeClick(Engine& e);

}  // namespace vrt
